// One IPC request served by the running daemon's loop (a control type with a
// 324-byte kind-5 buffer) against a minimal raw AF_UNIX
// connect-request-reply-close of the same bytes. The two are interleaved
// request by request (their order alternating), so a machine whose load
// changes during the run slows both alike; the last line gives the ratios of
// their medians (p50) and of their 99th percentiles (p99).
//
// Run it in a sandbox: scripts/sandbox -- build/release/bench/ipc_bench [ORVANE] [PAIRS]
#include <fcntl.h>
#include <signal.h>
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
#include "services/ipc_args.h"
#include "tavrin_ipc.h"

namespace {

const char *const DAEMON_SOCKET = ORVANE_IPC_PATH;
const char *const RAW_SOCKET = "/tmp/raw-bench.sock";
constexpr size_t RECORD = 324;
constexpr size_t REQUEST_BYTES = 64 + RECORD; // the daemon's request head and the buffer
constexpr size_t REPLY_BYTES = 16 + RECORD;
constexpr int WARM_UP = 500;

pid_t g_daemon = -1;
pid_t g_raw = -1;

bool wait_path(const char *path)
{
    struct stat st {};
    for (int i = 0; i < 1000; ++i) {
        if (stat(path, &st) == 0)
            return true;
        usleep(10000);
    }
    return false;
}

bool io_full(int fd, void *buffer, size_t length, bool reading)
{
    auto *p = static_cast<char *>(buffer);
    while (length) {
        ssize_t n = reading ? read(fd, p, length) : send(fd, p, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

sockaddr_un address(const char *path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    return addr;
}

// The baseline server: accept, read the request, write the reply, close.
[[noreturn]] void raw_server()
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = address(RAW_SOCKET);
    unlink(RAW_SOCKET);
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0)
        _exit(1);
    char buffer[REQUEST_BYTES];
    for (;;) {
        int c = accept(fd, nullptr, nullptr);
        if (c < 0)
            continue;
        if (io_full(c, buffer, REQUEST_BYTES, true))
            io_full(c, buffer, REPLY_BYTES, false);
        close(c);
    }
}

void start_servers(const char *daemon_path)
{
    unlink(DAEMON_SOCKET);
    g_daemon = fork();
    if (g_daemon == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(daemon_path, daemon_path, static_cast<char *>(nullptr));
        _exit(127);
    }
    g_raw = fork();
    if (g_raw == 0)
        raw_server();
    if (!wait_path(DAEMON_SOCKET) || !wait_path(RAW_SOCKET)) {
        std::fprintf(stderr, "ipc_bench: the servers did not start\n");
        std::exit(1);
    }
    usleep(200000);
}

double now_us()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// One request to the daemon through the platform client; its time in µs, or
// a negative value when it failed.
double daemon_request()
{
    static uint8_t record[RECORD];
    ipc_arg a = ipc_buffer_arg(record, RECORD), b = ipc_int_arg(0), c = ipc_int_arg(0);
    const double t0 = now_us();
    const int r = qv_ipc(DAEMON_SOCKET, 257, 3, &a, &b, &c);
    const double t = now_us() - t0;
    return r == 0 || r == -1 ? t : -1;
}

double raw_request()
{
    static char buffer[REQUEST_BYTES];
    static const sockaddr_un addr = address(RAW_SOCKET);
    const double t0 = now_us();
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 &&
                    io_full(fd, buffer, REQUEST_BYTES, false) && io_full(fd, buffer, REPLY_BYTES, true);
    close(fd);
    const double t = now_us() - t0;
    return ok ? t : -1;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

} // namespace

int main(int argc, char **argv)
{
    std::string daemon = argc > 1 ? argv[1] : "";
    if (daemon.empty()) {
        const char *build = std::getenv("ORVANE_BUILD_DIR");
        daemon = std::string(build ? build : ".") + "/daemon/orvane";
    }
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 20000;
    if (pairs < 100) {
        std::fprintf(stderr, "usage: ipc_bench [ORVANE] [PAIRS (at least 100)]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    start_servers(daemon.c_str());
    std::vector<double> ours, raw;
    ours.reserve(static_cast<size_t>(pairs));
    raw.reserve(static_cast<size_t>(pairs));
    int status = 0;
    for (int i = -WARM_UP; i < pairs; ++i) {
        const bool daemon_first = (i & 1) == 0;
        const double first = daemon_first ? daemon_request() : raw_request();
        const double second = daemon_first ? raw_request() : daemon_request();
        const double d = daemon_first ? first : second, r = daemon_first ? second : first;
        if (d < 0 || r < 0) {
            std::fprintf(stderr, "ipc_bench: a %s request failed\n", d < 0 ? "daemon" : "raw");
            status = 1;
            break;
        }
        if (i >= 0) {
            ours.push_back(d);
            raw.push_back(r);
        }
    }
    kill(g_daemon, SIGTERM);
    kill(g_raw, SIGTERM);
    waitpid(g_daemon, nullptr, 0);
    waitpid(g_raw, nullptr, 0);
    if (status != 0)
        return status;
    const double d50 = percentile(ours, 0.50), r50 = percentile(raw, 0.50);
    const double d99 = percentile(ours, 0.99), r99 = percentile(raw, 0.99);
    std::printf("%d interleaved pairs: daemon p50 %.1f us p99 %.1f us, raw p50 %.1f us p99 %.1f us\n", pairs,
                d50, d99, r50, r99);
    std::printf("ratio p50 %.2fx p99 %.2fx (goal: within 1.10x)\n", d50 / r50, d99 / r99);
    return 0;
}
