// How long the daemon takes from fork and exec to its first served request,
// with the stand-ins of the programs it starts installed (the two VPN
// programs run before its first wait), against a minimal server (fork and
// exec of this program, listen, answer one request of the same size). The
// two are interleaved run by run; the last line is the ratio of their
// medians (goal: within 2x). For scale it also times the two VPN programs
// run alone, one after the other as the daemon runs them: a part of the
// daemon's time that is theirs.
//
// Run it in a sandbox: scripts/sandbox -- build/release/bench/start_bench [ORVANE] [RUNS]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "orvane/orvane_ipc.h"

extern char **environ;

namespace {

const char *const MINIMAL_SOCKET = "/tmp/start-bench.sock";
constexpr size_t REQUEST_BYTES = 64; // a request of three integers: its head
constexpr size_t REPLY_BYTES = 16;

double now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

sockaddr_un address(const char *path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    return addr;
}

bool io_full(int fd, void *buffer, size_t length, bool reading)
{
    auto *p = static_cast<char *>(buffer);
    while (length) {
        const ssize_t n = reading ? read(fd, p, length) : send(fd, p, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// The minimal server: listen, answer one request, wait to be ended.
int minimal_server()
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un addr = address(MINIMAL_SOCKET);
    unlink(MINIMAL_SOCKET);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0)
        return 1;
    for (;;) {
        const int c = accept(fd, nullptr, nullptr);
        unsigned char buffer[REQUEST_BYTES] = {};
        if (c >= 0 && io_full(c, buffer, REQUEST_BYTES, true))
            io_full(c, buffer, REPLY_BYTES, false);
        if (c >= 0)
            close(c);
    }
}

// A tick request to `path` in the daemon's wire form, answered? Only the
// head of the reply is read; both servers answer 16 bytes.
bool one_request(const char *path)
{
    const sockaddr_un addr = address(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint32_t head[16] = {0x3151564f, ORVANE_REQ_TICK, 3, 0, 4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0};
    unsigned char reply[REPLY_BYTES];
    const bool ok = connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 &&
                    io_full(fd, head, sizeof head, false) && io_full(fd, reply, sizeof reply, true);
    close(fd);
    return ok;
}

// Starts `argv` and times it to its first answered request at `path`, in
// ms; negative when it never answered within 10 s.
double time_to_first_answer(const std::vector<std::string> &argv, const char *path)
{
    unlink(path);
    const double t0 = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    double took = -1;
    while (now_ms() - t0 < 10000) {
        if (one_request(path)) {
            took = now_ms() - t0;
            break;
        }
        const timespec pause{0, 50000};
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL); // not SIGTERM: a stop would save the parameter file, a cost of its own
    waitpid(pid, nullptr, 0);
    return took;
}

// The two VPN programs run to their ends one after the other, as the
// daemon runs them at start (with the switches at 0, started without
// copying this process); in ms.
double programs_alone()
{
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        env.push_back(*e);
    char query[] = "QUERY_STRING=total_policy_route_enable=0", method[] = "REQUEST_METHOD=GET";
    env.push_back(query);
    env.push_back(method);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const double t0 = now_ms();
    for (const char *program : {"/app/pptp_client/pptp_client_set_total_policy_route.cgi",
                                "/app/l2tp_client/l2tp_client_set_total_policy_route.cgi"}) {
        char text[] = "total_policy_route_enable=0";
        char *args[] = {const_cast<char *>(program), text, nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program, &actions, nullptr, args, env.data()) == 0)
            waitpid(pid, nullptr, 0);
    }
    const double took = now_ms() - t0;
    posix_spawn_file_actions_destroy(&actions);
    return took;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--minimal-server") == 0)
        return minimal_server();
    std::string daemon = argc > 1 ? argv[1] : "";
    if (daemon.empty()) {
        const char *build = std::getenv("ORVANE_BUILD_DIR");
        daemon = std::string(build ? build : ".") + "/daemon/orvane";
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 31;
    if (runs < 3) {
        std::fprintf(stderr, "usage: start_bench [ORVANE] [RUNS (at least 3)]\n");
        return 2;
    }
    const std::string install = std::string(ORVANE_SOURCE_DIR) + "/tools/standin/install";
    if (std::system(("sh " + install).c_str()) != 0) {
        std::fprintf(stderr, "start_bench: cannot install the stand-ins (%s)\n", install.c_str());
        return 1;
    }
    setenv("PATH", ("/app/standin/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")).c_str(), 1);
    std::vector<double> ours, minimal, programs;
    for (int i = 0; i < runs; ++i) {
        const double d = time_to_first_answer({daemon}, ORVANE_IPC_PATH);
        const double m = time_to_first_answer({argv[0], "--minimal-server"}, MINIMAL_SOCKET);
        if (d < 0 || m < 0) {
            std::fprintf(stderr, "start_bench: the %s never answered\n", d < 0 ? "daemon" : "minimal server");
            return 1;
        }
        ours.push_back(d);
        minimal.push_back(m);
        programs.push_back(programs_alone());
    }
    const double d = median(ours), m = median(minimal);
    std::printf("%d interleaved starts: daemon to its first answer %.2f ms (median), minimal server %.2f ms\n", runs,
                d, m);
    std::printf("of the daemon's time, its two VPN programs run alone take %.2f ms (median)\n", median(programs));
    std::printf("ratio %.2fx (goal: within 2x)\n", d / m);
    return 0;
}
