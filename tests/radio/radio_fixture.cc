#include "radio_fixture.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ctrl_client.h"

namespace radio_test {

void write_settings(const std::string &extra)
{
    // Each test starts from the services' first state.
    for (const char *kept : {"/app/radio/wireless", "/app/radio/ap_timer", "/app/radio/wisp"})
        unlink(kept);
    std::ofstream out(SETTINGS);
    out << "state_dir=/app/radio\nrun_dir=/tmp/radio\nclient_dir=/tmp/radio/clients\n"
        << "hostapd_ctrl_dir=" << HOSTAPD_CTRL << "\nhostapd_driver=none\nband0_iface=wlan0\nband1_iface=\n"
        << "supplicant_ctrl_dir=/tmp/radio/wpa_supplicant\n"
        << extra;
}

live::Process start_service(const std::string &name)
{
    live::Process p = live::start({live::built("linux/radio/" + name), "--settings", SETTINGS});
    p.wait_output(name + ": listening on", 30000);
    return p;
}

std::string ctrl(const std::string &socket, const std::string &command)
{
    char reply[4097];
    const int r = radio::ctrl_request(socket.c_str(), "/tmp/test-clients", command.data(), command.size(), reply,
                                      sizeof reply, 3000);
    return r >= 0 ? std::string(reply, static_cast<size_t>(r)) : "(no reply " + std::to_string(r) + ")";
}

std::string hostapd(const std::string &ifname, const std::string &command)
{
    return ctrl(std::string(HOSTAPD_CTRL) + "/" + ifname, command);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool program_exists(const char *path) { return access(path, X_OK) == 0; }

int run_native(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace radio_test
