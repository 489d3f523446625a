// How long the daemon takes from fork and exec to its first served request,
// against a minimal listening server written in C (minimal_server.c: fork
// and exec of it, listen, answer one request of the same size).
//
// The daemon runs the two VPN programs before its first wait; it is timed
// with nothing at their paths (each start of them fails), with a static
// program that does nothing there (noop_program.c: the daemon's own part of
// running them) and with the shell stand-ins, on the simulated platform
// and, when it was built, on the stock-Linux platform library (which brings
// no C++ runtime), each as built (-z now: its calls bound at its start) and
// linked for lazy binding (orvane_lazy). All variants and the C server are interleaved run by run;
// each line gives the median and the ratio to the C server's median (goal:
// within 2x with the static no-op programs on the stock-Linux library).
//
// Run it in a sandbox: scripts/sandbox -- build/release/bench/start_bench [ORVANE] [RUNS]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
constexpr size_t REPLY_BYTES = 16;
const char *const VPN_PROGRAMS[] = {"/app/pptp_client/pptp_client_set_total_policy_route.cgi",
                                    "/app/l2tp_client/l2tp_client_set_total_policy_route.cgi"};

double now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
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

// A tick request to `path` in the daemon's wire form, answered? Only the
// head of the reply is read; both servers answer 16 bytes.
bool one_request(const char *path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint32_t head[16] = {0x3151564f, ORVANE_REQ_TICK, 3, 0, 4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0};
    unsigned char reply[REPLY_BYTES];
    const bool ok = connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 &&
                    io_full(fd, head, sizeof head, false) && io_full(fd, reply, sizeof reply, true);
    close(fd);
    return ok;
}

// Starts `argv` with `env` added and times it to its first answered request
// at `path`, in ms; negative when it never answered within 10 s.
double time_to_first_answer(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                            const char *path)
{
    unlink(path);
    const double t0 = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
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

bool copy_file(const std::string &from, const char *to)
{
    std::FILE *in = std::fopen(from.c_str(), "rb");
    unlink(to);
    std::FILE *out = std::fopen(to, "wb");
    bool ok = in && out;
    char buffer[65536];
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = std::fwrite(buffer, 1, n, out) == n;
    if (in)
        std::fclose(in);
    if (out)
        ok = std::fclose(out) == 0 && ok;
    return ok && chmod(to, 0755) == 0;
}

enum programs { NONE,
                NOOP,
                SHELL };
const char *const PROGRAM_NAMES[] = {"nothing", "static no-op", "shell stand-ins"};

// Puts `kind` at both VPN programs' paths (nothing: removes them).
bool install(programs kind)
{
    for (const char *path : VPN_PROGRAMS) {
        unlink(path);
        if (kind == NOOP && !copy_file(NOOP_PROGRAM_PATH, path))
            return false;
        if (kind == SHELL && !copy_file(std::string(ORVANE_SOURCE_DIR) + "/tools/standin/standin", path))
            return false;
    }
    return true;
}

// The two VPN programs as they are installed, run to their ends one after
// the other as the daemon runs them at start, without the daemon; in ms.
double programs_alone()
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char text[] = "total_policy_route_enable=0";
    const double t0 = now_ms();
    for (const char *program : VPN_PROGRAMS) {
        char *args[] = {const_cast<char *>(program), text, nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program, &actions, nullptr, args, environ) == 0)
            waitpid(pid, nullptr, 0);
    }
    const double took = now_ms() - t0;
    posix_spawn_file_actions_destroy(&actions);
    return took;
}

struct variant {
    std::string name;
    std::string program;
    std::vector<std::string> env;
    programs kind;
    std::vector<double> times, alone;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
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
    const std::string standins = std::string(ORVANE_SOURCE_DIR) + "/tools/standin/install";
    if (std::system(("sh " + standins).c_str()) != 0) {
        std::fprintf(stderr, "start_bench: cannot install the stand-ins (%s)\n", standins.c_str());
        return 1;
    }
    setenv("PATH", ("/app/standin/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")).c_str(), 1);

    struct platform {
        const char *name;
        std::string env;
    };
    std::vector<platform> platforms = {{"simulated platform", ""}};
    struct stat st {};
    const std::string stock = std::string(STOCK_LIBRARY_DIR) + "/libtavrin.so";
    if (stat(stock.c_str(), &st) == 0)
        platforms.push_back({"stock-Linux library", "LD_LIBRARY_PATH=" STOCK_LIBRARY_DIR});
    else
        std::printf("(no stock-Linux library at %s: its lines are left out)\n", stock.c_str());
    std::vector<variant> variants;
    for (const platform &p : platforms)
        for (programs kind : {NONE, NOOP, SHELL})
            for (bool now : {false, true}) {
                variant v;
                v.name = std::string(p.name) + ", " + PROGRAM_NAMES[kind] + (now ? ", -z now" : ", lazy");
                v.program = now ? daemon : LAZY_DAEMON_PATH;
                if (!p.env.empty())
                    v.env.push_back(p.env);
                v.kind = kind;
                variants.push_back(v);
            }
    std::vector<double> minimal;
    for (int i = -1; i < runs; ++i) { // run -1 warms the caches and is not kept
        const double m = time_to_first_answer({MINIMAL_SERVER_PATH, MINIMAL_SOCKET}, {}, MINIMAL_SOCKET);
        if (m < 0) {
            std::fprintf(stderr, "start_bench: the C server never answered\n");
            return 1;
        }
        if (i >= 0)
            minimal.push_back(m);
        for (size_t k = 0; k < variants.size(); ++k) {
            variant &v = variants[(k + static_cast<size_t>(i + 1)) % variants.size()];
            if (!install(v.kind)) {
                std::fprintf(stderr, "start_bench: cannot put %s at the VPN programs' paths\n", PROGRAM_NAMES[v.kind]);
                return 1;
            }
            const double d = time_to_first_answer({v.program}, v.env, ORVANE_IPC_PATH);
            if (d < 0) {
                std::fprintf(stderr, "start_bench: the daemon never answered (%s)\n", v.name.c_str());
                return 1;
            }
            if (i >= 0) {
                v.times.push_back(d);
                v.alone.push_back(programs_alone());
            }
        }
    }
    install(SHELL);
    const double m = median(minimal);
    std::printf("%d interleaved runs: C minimal server to its first answer %.2f ms (median)\n", runs, m);
    for (const variant &v : variants)
        std::printf("  daemon, %-54s %6.2f ms  ratio %.2fx  (the programs alone %.2f ms, %.2fx)\n", v.name.c_str(),
                    median(v.times), median(v.times) / m, median(v.alone), median(v.alone) / m);
    std::printf("goal: within 2x of the C server with static no-op programs on the stock-Linux library\n");
    return 0;
}
