// One IPC request served by the running daemon's loop (a control type with a
// 324-byte kind-5 buffer) against two raw AF_UNIX servers of the same bytes:
// a blocking one (accept, read, reply, close) and one with the daemon's loop
// shape (one wait on its sockets, accept, read, reply, close). All three are
// asked by the same raw client, so the figures compare the servers alone.
//
// With one client the three are interleaved request by request (their
// order rotating), so a machine whose load changes slows them alike; with 8
// and 64 concurrent clients they take turns by rounds. Printed: p50, p99
// and throughput of each, the ratios of the daemon to the same-shape server
// (p50, p99, throughput) and to the blocking one (p50). Then the daemon's
// system calls as the kernel's counters see them (no tracer attached): per
// request over PAIRS requests (20,000 unless given), and per idle pass of
// its loop.
//
// Run it in a sandbox: scripts/sandbox -- build/release/bench/ipc_bench [ORVANE] [PAIRS]
// With ORVANE_PLATFORM_LIB=DIR the daemon loads DIR/libtavrin.so (the
// stock-Linux library) instead of the one it was linked with.
#include <fcntl.h>
#include <linux/perf_event.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "orvane/orvane_ipc.h"

namespace {

const char *const DAEMON_SOCKET = ORVANE_IPC_PATH;
const char *const BLOCKING_SOCKET = "/tmp/raw-blocking.sock";
const char *const SHAPED_SOCKET = "/tmp/raw-shaped.sock";
constexpr size_t RECORD = 324;
constexpr size_t HEAD = 64;
constexpr size_t REQUEST_BYTES = HEAD + RECORD;
constexpr size_t REPLY_BYTES = 16 + RECORD;
constexpr int WARM_UP = 500;
constexpr int SERVERS = 3;
const char *const NAMES[SERVERS] = {"daemon", "same-shape raw", "blocking raw"};
const char *const PATHS[SERVERS] = {DAEMON_SOCKET, SHAPED_SOCKET, BLOCKING_SOCKET};

pid_t g_pids[SERVERS] = {-1, -1, -1};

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
        if (n < 0 && errno == EINTR)
            continue;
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

int listen_at(const char *path, int flags)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | flags, 0);
    const sockaddr_un addr = address(path);
    unlink(path);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0)
        _exit(1);
    return fd;
}

// The blocking reference: accept, read the request, write the reply, close.
[[noreturn]] void blocking_server()
{
    const int fd = listen_at(BLOCKING_SOCKET, 0);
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

// The reference of the daemon's loop shape: one select on the listening
// socket and two more descriptors (the daemon's event socket and stop pipe)
// with a 100 ms timeout, a non-blocking accept, one read, one write, close:
// five calls a request when the request is whole at its accept.
[[noreturn]] void same_shape_server()
{
    const int fd = listen_at(SHAPED_SOCKET, SOCK_NONBLOCK);
    int events[2], stop[2]; // never written: stand-ins waited on like the daemon's
    if (pipe(events) != 0 || pipe(stop) != 0)
        _exit(1);
    char buffer[REQUEST_BYTES + 1];
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        FD_SET(events[0], &readable);
        FD_SET(stop[0], &readable);
        const int highest = std::max(fd, std::max(events[0], stop[0]));
        timeval timeout{0, 100000};
        if (select(highest + 1, &readable, nullptr, nullptr, &timeout) <= 0 || !FD_ISSET(fd, &readable))
            continue;
        const int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0)
            continue;
        size_t got = 0;
        while (got < REQUEST_BYTES) { // a request not whole at once waits for the rest
            const ssize_t n = recv(c, buffer + got, sizeof buffer - got, 0);
            if (n > 0) {
                got += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                fd_set one;
                FD_ZERO(&one);
                FD_SET(c, &one);
                timeval wait{0, 200000};
                if (select(c + 1, &one, nullptr, nullptr, &wait) > 0)
                    continue;
            }
            break;
        }
        if (got == REQUEST_BYTES) {
            iovec part{buffer, REPLY_BYTES};
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            sendmsg(c, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        close(c);
    }
}

void start_servers(const char *daemon_path)
{
    unlink(DAEMON_SOCKET);
    g_pids[0] = fork();
    if (g_pids[0] == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (const char *lib = std::getenv("ORVANE_PLATFORM_LIB"))
            setenv("LD_LIBRARY_PATH", lib, 1);
        execl(daemon_path, daemon_path, static_cast<char *>(nullptr));
        _exit(127);
    }
    g_pids[1] = fork();
    if (g_pids[1] == 0)
        same_shape_server();
    g_pids[2] = fork();
    if (g_pids[2] == 0)
        blocking_server();
    for (const char *path : PATHS)
        if (!wait_path(path)) {
            std::fprintf(stderr, "ipc_bench: no server at %s\n", path);
            std::exit(1);
        }
    usleep(200000);
}

void stop_servers()
{
    for (pid_t &pid : g_pids)
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
}

double now_us()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// The request as the daemon reads it: command 257 (the LED record) with its
// 324-byte buffer and two empty integers, head and buffer in one write.
struct request_bytes {
    uint32_t head[HEAD / 4] = {0x3151564f, 257, 3, 0, 5, RECORD, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0};
    unsigned char record[RECORD] = {};
};
static_assert(sizeof(request_bytes) == REQUEST_BYTES, "the request is a head and the record");

// One request to the server at `path`; its time in µs, or a negative value
// when it failed.
double one_request(const char *path)
{
    static const request_bytes request;
    const sockaddr_un addr = address(path);
    unsigned char reply[REPLY_BYTES];
    const double t0 = now_us();
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 &&
                    io_full(fd, const_cast<request_bytes *>(&request), sizeof request, false) &&
                    io_full(fd, reply, sizeof reply, true);
    close(fd);
    const double t = now_us() - t0;
    return ok ? t : -1;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

struct figures {
    double p50[SERVERS], p99[SERVERS], per_second[SERVERS];
};

void print(const char *what, const figures &f)
{
    for (int s = 0; s < SERVERS; ++s)
        std::printf("  %-15s p50 %7.1f us  p99 %7.1f us  %8.0f requests/s\n", NAMES[s], f.p50[s], f.p99[s],
                    f.per_second[s]);
    std::printf("%s: daemon / same-shape p50 %.2fx p99 %.2fx throughput %.2fx; daemon / blocking p50 %.2fx\n",
                what, f.p50[0] / f.p50[1], f.p99[0] / f.p99[1], f.per_second[0] / f.per_second[1],
                f.p50[0] / f.p50[2]);
}

// One client: the three servers asked in turn, the order rotating.
bool one_client(int pairs, figures &out)
{
    std::vector<double> times[SERVERS];
    double busy[SERVERS] = {};
    for (auto &t : times)
        t.reserve(static_cast<size_t>(pairs));
    for (int i = -WARM_UP; i < pairs; ++i)
        for (int k = 0; k < SERVERS; ++k) {
            const int s = (i + k + WARM_UP) % SERVERS;
            const double t = one_request(PATHS[s]);
            if (t < 0) {
                std::fprintf(stderr, "ipc_bench: a request to the %s failed\n", NAMES[s]);
                return false;
            }
            if (i >= 0) {
                times[s].push_back(t);
                busy[s] += t;
            }
        }
    for (int s = 0; s < SERVERS; ++s) {
        out.p50[s] = percentile(times[s], 0.50);
        out.p99[s] = percentile(times[s], 0.99);
        out.per_second[s] = 1e6 * static_cast<double>(pairs) / busy[s];
    }
    return true;
}

// `clients` threads each sending `each` requests back to back to one
// server; every request's time goes to `times`. The round's wall time in
// µs, or a negative value when a request failed.
double round_of(const char *path, int clients, int each, std::vector<double> &times)
{
    std::vector<std::vector<double>> own(static_cast<size_t>(clients));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, failed{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            own[static_cast<size_t>(c)].reserve(static_cast<size_t>(each));
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < each && !failed.load(); ++i) {
                const double t = one_request(path);
                if (t < 0)
                    failed = true;
                else
                    own[static_cast<size_t>(c)].push_back(t);
            }
        });
    while (ready.load() < clients)
        std::this_thread::yield();
    const double t0 = now_us();
    go = true;
    for (std::thread &t : threads)
        t.join();
    const double wall = now_us() - t0;
    for (const auto &o : own)
        times.insert(times.end(), o.begin(), o.end());
    return failed.load() ? -1 : wall;
}

bool many_clients(int clients, int total, figures &out)
{
    constexpr int ROUNDS = 6;
    const int each = std::max(10, total / (clients * ROUNDS));
    std::vector<double> times[SERVERS], rates[SERVERS];
    for (int s = 0; s < SERVERS; ++s) {
        std::vector<double> warm;
        if (round_of(PATHS[s], clients, 5, warm) < 0)
            return false;
    }
    for (int r = 0; r < ROUNDS; ++r)
        for (int k = 0; k < SERVERS; ++k) {
            const int s = (r + k) % SERVERS;
            const double wall = round_of(PATHS[s], clients, each, times[s]);
            if (wall < 0) {
                std::fprintf(stderr, "ipc_bench: a request to the %s failed (%d clients)\n", NAMES[s], clients);
                return false;
            }
            rates[s].push_back(1e6 * clients * each / wall);
        }
    for (int s = 0; s < SERVERS; ++s) {
        out.p50[s] = percentile(times[s], 0.50);
        out.p99[s] = percentile(times[s], 0.99);
        out.per_second[s] = percentile(rates[s], 0.50);
    }
    return true;
}

// ---- System calls, counted by the kernel's tracepoints ---------------------

int tracepoint_id(const char *name)
{
    for (const char *root : {"/sys/kernel/tracing/events/", "/sys/kernel/debug/tracing/events/"}) {
        std::ifstream in(std::string(root) + name + "/id");
        int id = -1;
        if (in >> id)
            return id;
    }
    return -1;
}

// A counter of the tracepoint's hits by `pid`, or -1.
int count_hits(const char *tracepoint, pid_t pid)
{
    const int id = tracepoint_id(tracepoint);
    if (id < 0)
        return -1;
    perf_event_attr attr{};
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.size = sizeof attr;
    attr.config = static_cast<uint64_t>(id);
    attr.sample_period = 1;
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, pid, -1, -1, 0));
}

long long hits(const std::vector<int> &counters)
{
    long long sum = 0;
    for (int fd : counters) {
        uint64_t n = 0;
        if (fd >= 0 && read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n))
            sum += static_cast<long long>(n);
    }
    return sum;
}

void count_system_calls(pid_t daemon, int requests)
{
    const int all = count_hits("raw_syscalls/sys_enter", daemon);
    if (all < 0) {
        std::printf("system calls: the kernel's syscall tracepoints are not available here (%s)\n",
                    std::strerror(errno));
        return;
    }
    std::vector<int> waits;
    for (const char *wait : {"syscalls/sys_enter_select", "syscalls/sys_enter_pselect6",
                             "syscalls/sys_enter_pselect6_time64", "syscalls/sys_enter__newselect"}) {
        const int fd = count_hits(wait, daemon);
        if (fd >= 0)
            waits.push_back(fd);
    }
    const long long before = hits({all});
    for (int i = 0; i < requests; ++i)
        if (one_request(DAEMON_SOCKET) < 0) {
            std::fprintf(stderr, "ipc_bench: a request to the daemon failed while counting\n");
            return;
        }
    const long long during = hits({all}) - before;
    std::printf("system calls of the daemon: %.3f per request (%lld over %d requests)\n",
                static_cast<double>(during) / requests, during, requests);
    // Idle: a quiet second first (the requests' last pass ends), then three.
    usleep(1200000);
    const long long idle_all = hits({all}), idle_waits = hits(waits);
    usleep(3000000);
    const long long calls = hits({all}) - idle_all, passes = hits(waits) - idle_waits;
    if (waits.empty() || passes <= 0)
        std::printf("idle: %lld system calls in 3 s (the wait's own tracepoint is not available)\n", calls);
    else
        std::printf("idle: %lld system calls in %lld passes over 3 s: %.2f per idle pass\n", calls, passes,
                    static_cast<double>(calls) / static_cast<double>(passes));
    close(all);
    for (int fd : waits)
        close(fd);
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
    figures f{};
    bool ok = one_client(pairs, f);
    if (ok) {
        std::printf("1 client, %d requests to each server, interleaved:\n", pairs);
        print("1 client", f);
    }
    for (int clients : {8, 64}) {
        if (!ok)
            break;
        ok = many_clients(clients, 2 * pairs, f);
        if (ok) {
            std::printf("%d concurrent clients:\n", clients);
            print((std::to_string(clients) + " clients").c_str(), f);
        }
    }
    if (ok)
        count_system_calls(g_pids[0], pairs);
    stop_servers();
    if (!ok)
        return 1;
    std::printf("goals: same-shape p50 and p99 within 1.05x, blocking p50 within 1.10x, throughput at 8 "
                "clients at least 0.90x\n");
    return 0;
}
