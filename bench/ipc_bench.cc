// One IPC request served by the running daemon's loop (a control type with a
// 324-byte kind-5 buffer) against a minimal raw AF_UNIX
// connect-request-reply-close of the same bytes, in the same run.
//
// Run it in a sandbox: scripts/sandbox -- build/release/bench/ipc_bench
#include <benchmark/benchmark.h>

#include "median_reporter.h"
#include "orvane/orvane_ipc.h"
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tavrin_ipc.h"

namespace {

const char *const DAEMON_SOCKET = ORVANE_IPC_PATH;
const char *const RAW_SOCKET = "/tmp/raw-bench.sock";
constexpr size_t RECORD = 324;
constexpr size_t REQUEST_BYTES = 64 + RECORD; // the daemon's request head and the buffer
constexpr size_t REPLY_BYTES = 16 + RECORD;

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

void BM_DaemonRequest(benchmark::State &state)
{
    uint8_t record[RECORD] = {};
    for (auto _ : state) {
        ipc_arg a{IPC_KIND_BUFFER, RECORD, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(record))};
        ipc_arg b{4, 4, 0}, c{4, 4, 0};
        int r = qv_ipc(DAEMON_SOCKET, 257, 3, &a, &b, &c);
        if (r != 0 && r != -1) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(record);
    }
}

void BM_RawRequest(benchmark::State &state)
{
    char buffer[REQUEST_BYTES] = {};
    const sockaddr_un addr = address(RAW_SOCKET);
    for (auto _ : state) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 ||
            !io_full(fd, buffer, REQUEST_BYTES, false) || !io_full(fd, buffer, REPLY_BYTES, true)) {
            close(fd);
            state.SkipWithError("raw request failed");
            break;
        }
        close(fd);
        benchmark::DoNotOptimize(buffer);
    }
}

// Medians of several runs: single runs swing with where the scheduler puts
// the two processes.
BENCHMARK(BM_DaemonRequest)->MinTime(1.0)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawRequest)->MinTime(1.0)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    std::string daemon = argc > 1 && argv[1][0] != '-' ? argv[1] : "";
    if (daemon.empty()) {
        const char *build = std::getenv("ORVANE_BUILD_DIR");
        daemon = std::string(build ? build : ".") + "/daemon/orvane";
    }
    signal(SIGPIPE, SIG_IGN);
    start_servers(daemon.c_str());
    benchmark::Initialize(&argc, argv);
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kill(g_daemon, SIGTERM);
    kill(g_raw, SIGTERM);
    waitpid(g_daemon, nullptr, 0);
    waitpid(g_raw, nullptr, 0);
    double daemon_ns = reporter.ns["BM_DaemonRequest"];
    double raw_ns = reporter.ns["BM_RawRequest"];
    if (daemon_ns > 0 && raw_ns > 0)
        std::printf("median: daemon request %.1f us, raw request %.1f us, ratio %.2fx (goal: within 1.30x)\n",
                    daemon_ns / 1000, raw_ns / 1000, daemon_ns / raw_ns);
    return 0;
}
