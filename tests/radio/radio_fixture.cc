/*
 * Sets up and drives the radio services for live tests. write_settings puts the services back to
 * their first state and writes the file that start_service passes with --config, so it has to run
 * first. start_service then waits for the program's listening line, after which a test can talk to
 * it, ask hostapd through its control socket, or read the files it wrote.
 */
#include "radio_fixture.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
    out << "radio_state_dir /app/radio\nradio_run_dir /tmp/radio\nradio_client_dir /tmp/radio/clients\n"
        << "hostapd_ctrl_dir " << HOSTAPD_CTRL << "\nhostapd_driver none\nband0_iface wlan0\nband1_iface none\n"
        << "supplicant_ctrl_dir /tmp/radio/wpa_supplicant\n"
        << extra;
}

live::Process start_service(const std::string &name, platform_library library)
{
    const std::vector<std::string> argv = {live::built("linux/radio/" + name), "--config", SETTINGS};
    if (library == ON_STOCK_LINUX) {
        live::Process p = live::start(argv);
        p.wait_output(name + ": listening on", 30000);
        return p;
    }
    // The host library's directory first on the program's library path: in
    // the emulator's own setting of the target's path when it has one.
    const std::string host_dir = live::built("host");
    const char *emulator = std::getenv("ORVANE_EMULATOR");
    const std::string saved = emulator ? emulator : "";
    std::string words;
    bool put = false;
    std::istringstream in(saved);
    for (std::string w; in >> w;) {
        // The prefix is 16 characters long, so substr(16) is the old path: LD_LIBRARY_PATH=/target
        // becomes the host directory, a colon and /target. The other words pass through unchanged.
        if (w.rfind("LD_LIBRARY_PATH=", 0) == 0) {
            w = "LD_LIBRARY_PATH=" + host_dir + ":" + w.substr(16);
            put = true;
        }
        words += (words.empty() ? "" : " ") + w;
    }
    if (put)
        setenv("ORVANE_EMULATOR", words.c_str(), 1);
    else
        setenv("LD_LIBRARY_PATH", host_dir.c_str(), 1);
    // The child takes its environment at this moment, so the variable is set just before and put
    // back just after; later processes then do not load the host library.
    live::Process p = live::start(argv);
    if (put)
        setenv("ORVANE_EMULATOR", saved.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    p.wait_output(name + ": listening on", 30000);
    return p;
}

std::string ctrl(const std::string &socket, const std::string &command)
{
    char reply[4097];
    // A failed request comes back as text such as \"(no reply -1)\", so a failing comparison shows
    // the code.
    const int r = radio::ctrl_request(socket.c_str(), "/tmp/test-clients", command.data(), command.size(), reply,
                                      sizeof reply, 3000);
    return r >= 0 ? std::string(reply, static_cast<size_t>(r)) : "(no reply " + std::to_string(r) + ")";
}

std::string hostapd(const std::string &ifname, const std::string &command)
{
    return ctrl(std::string(HOSTAPD_CTRL) + "/" + ifname, command);
}

// A file that cannot be opened reads as an empty string.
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
    // posix_spawn does not search PATH, so the first argument must be a path to the program.
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // A program ended by a signal gives -1, just like one that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace radio_test
