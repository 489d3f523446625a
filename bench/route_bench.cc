// route_bench: how fast the domestic list fills table 40. A deterministic
// list of 8,000 networks (--routes N: N of them, up to 64,000) is installed by static_route_table_add and, as the
// same routes in the same network namespace, by `ip -batch` and by
// route_raw (the raw-netlink limit: every request in large writes, one
// acknowledgement, timed by itself from opening the list to that answer).
// The three take turns within each run, in a rotating order, table 40
// flushed between, so a busy machine slows them alike; medians compared.
// The last two lines are the facility's median over ip's and over the raw
// limit's (lower is faster). The facility is timed around its call in this
// process and route_raw by itself, so neither figure holds a process start;
// route_raw's start (fork, exec, until its clock starts, and its exit) is
// printed apart, as is ip's, whose figure holds its own.
//
// The event bus holds a subscriber of the daemon's groups (5, 6, 8), which
// the route events do not concern; with --listener a second one reads every
// event 29 as it comes, and the events' delivery is part of the time.
//
// Needs CAP_NET_ADMIN in a network namespace of its own; started outside a
// sandbox it runs itself in one (scripts/sandbox --net-admin).
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "static_route.h"
#include "tavrin_event.h"
#include "tavrin_host.h"
#include "tavrin_host_lan.h"
#include "tavrin_util.h"

namespace {

int g_routes = 8000;
// A board's BusyBox ip has no -batch: ip's turn is then left out.
bool g_ip_batch = true;
constexpr int RUNS = 11;
constexpr const char *BATCH_PATH = "/tmp/route_bench.batch";

double now_s()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int sh(const std::string &command) { return std::system(command.c_str()); }

int routes_in_table40()
{
    FILE *p = popen("ip -4 route show table 40 2>/dev/null | wc -l", "r");
    int n = -1;
    if (p) {
        if (std::fscanf(p, "%d", &n) != 1)
            n = -1;
        pclose(p);
    }
    return n;
}

// g_routes distinct /24 networks in a fixed scattered order.
bool write_lists()
{
    mkdir("/app/orvane", 0755);
    mkdir("/app/orvane/bin", 0755);
    FILE *list = std::fopen(DOMESTIC_LIST_PATH, "w");
    FILE *batch = std::fopen(BATCH_PATH, "w");
    if (!list || !batch)
        return false;
    for (int i = 0; i < g_routes; ++i) {
        const int n = static_cast<int>((static_cast<long>(i) * 2719) % g_routes); // 2719: prime, no factor of N
        std::fprintf(list, "10.%d.%d.0/24\n", n / 256, n % 256);
        std::fprintf(batch, "route add 10.%d.%d.0/24 via 192.0.2.254 table 40\n", n / 256, n % 256);
    }
    return std::fclose(list) == 0 && std::fclose(batch) == 0;
}

// CPU seconds (user and system) of this process, or of its collected children.
double cpu_s(int who)
{
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool check_full(const char *who)
{
    int n = routes_in_table40();
    if (n != g_routes) {
        std::fprintf(stderr, "route_bench: %s left %d routes in table 40, not %d\n", who, n, g_routes);
        return false;
    }
    return true;
}

// Reads the events of one subscriber until told to stop; counts them, and
// the messages the bus had to drop for it.
struct listener {
    nlk_handle handle{};
    std::atomic<bool> stop{false};
    std::atomic<long> events{0};
    uint32_t lost = 0;
    std::thread reader;

    bool start()
    {
        if (__nlk_msg_init(&handle, NLK_GROUP_BIT(29u), 0, 0) != 0)
            return false;
        reader = std::thread([this] {
            uint8_t message[64];
            while (!stop) {
                pollfd p{handle.fd, POLLIN, 0};
                if (poll(&p, 1, 50) > 0 && nlk_msg_recv(&handle, message, sizeof message) > 0)
                    ++events;
            }
        });
        return true;
    }
    void finish()
    {
        stop = true;
        reader.join();
        lost = tavrin_host::event_missed(handle.fd);
        nlk_msg_close(&handle);
    }
};

// One raw-netlink load by route_raw, a program of its own: its own time of
// the load in seconds, or a negative value when it failed; `wall` gets the
// whole run's, its process start and exit included.
double raw_load(double *wall)
{
    const double t0 = now_s();
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(ROUTE_RAW_PATH, "route_raw", DOMESTIC_LIST_PATH, "192.0.2.254", "40", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char answer[128] = {};
    size_t got = 0;
    for (ssize_t n; child > 0 && got < sizeof answer - 1 &&
                    (n = read(out[0], answer + got, sizeof answer - 1 - got)) != 0;)
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (errno != EINTR)
            break;
    close(out[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    unsigned routes = 0;
    int failed = 0;
    long long ns = 0;
    if (std::sscanf(answer, "raw %u routes %d failed %lld ns", &routes, &failed, &ns) != 3 ||
        routes != static_cast<unsigned>(g_routes) || failed != 0) {
        std::fprintf(stderr, "route_bench: route_raw answered: %s\n", answer);
        return -1;
    }
    *wall = now_s() - t0;
    return static_cast<double>(ns) / 1e9;
}

struct runs {
    std::vector<double> facility, ip, raw, raw_start, facility_cpu, ip_cpu;
};

// Each run loads the list three ways, table 40 emptied before each and
// checked full after; the order turns from run to run.
bool interleaved_runs(runs *all)
{
    for (int run = 0; run < RUNS; ++run) {
        for (int turn = 0; turn < 3; ++turn) {
            const int who = (run + turn) % 3;
            if (who == 1 && !g_ip_batch)
                continue;
            sh("ip route flush table 40 2>/dev/null");
            const double t0 = now_s();
            if (who == 0) {
                const double c0 = cpu_s(RUSAGE_SELF);
                if (static_route_table_add("wan0") != 0)
                    return false;
                all->facility.push_back(now_s() - t0);
                all->facility_cpu.push_back(cpu_s(RUSAGE_SELF) - c0);
            } else if (who == 1) {
                const double c0 = cpu_s(RUSAGE_CHILDREN);
                if (sh(std::string("ip -batch ") + BATCH_PATH) != 0) {
                    std::fprintf(stderr, "route_bench: ip -batch failed\n");
                    return false;
                }
                all->ip.push_back(now_s() - t0);
                all->ip_cpu.push_back(cpu_s(RUSAGE_CHILDREN) - c0);
            } else {
                double wall = 0;
                const double t = raw_load(&wall);
                if (t < 0) {
                    std::fprintf(stderr, "route_bench: route_raw failed\n");
                    return false;
                }
                all->raw.push_back(t);
                all->raw_start.push_back(wall - t);
            }
            if (!check_full(who == 0 ? "static_route_table_add" : who == 1 ? "ip -batch"
                                                                           : "route_raw"))
                return false;
        }
        std::printf("run %d: static_route_table_add %.4f s, ip -batch %.4f s, raw netlink %.4f s\n", run + 1,
                    all->facility.back(), g_ip_batch ? all->ip.back() : 0.0, all->raw.back());
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bool with_listener = false;
    std::vector<const char *> passed; // the options again, for the run in the sandbox
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--listener") == 0) {
            with_listener = true;
            passed.push_back(argv[a]);
        } else if (std::strcmp(argv[a], "--routes") == 0 && a + 1 < argc) {
            g_routes = std::atoi(argv[a + 1]);
            passed.push_back(argv[a]);
            passed.push_back(argv[++a]);
        } else {
            g_routes = 0;
        }
    }
    if (g_routes < 1 || g_routes > 64000 || g_routes % 2719 == 0) {
        std::fprintf(stderr, "usage: route_bench [--listener] [--routes N (1 to 64000)]\n");
        return 2;
    }
    if (!std::getenv("ORVANE_SANDBOX_ROOT")) {
        const std::string self = argv[0];
        std::vector<const char *> args = {"sandbox", "--net-admin", self.c_str()};
        args.insert(args.end(), passed.begin(), passed.end());
        args.push_back(nullptr);
        execv(ORVANE_SOURCE_DIR "/scripts/sandbox", const_cast<char *const *>(args.data()));
        std::perror("route_bench: cannot start scripts/sandbox");
        return 1;
    }
    if (sh("ip link set lo up && ip addr replace 192.0.2.1/24 dev lo") != 0) {
        std::fprintf(stderr, "route_bench: cannot set up lo (needs CAP_NET_ADMIN)\n");
        return 1;
    }
    tavrin_host::net_interface wan;
    wan.number = 1;
    wan.name = "wan0";
    wan.record.gateway = str2ip("192.0.2.254");
    g_ip_batch = sh("ip -batch /dev/null >/dev/null 2>&1") == 0;
    if (!g_ip_batch)
        std::printf("ip has no -batch here: only the facility and raw netlink take turns\n");
    if (!write_lists() || tavrin_host::interface_set(wan) != 0) {
        std::fprintf(stderr, "route_bench: cannot write the lists or the interface wan0\n");
        return 1;
    }
    nlk_start_msg(2, 0);
    nlk_handle daemon_like{};
    listener events;
    if (__nlk_msg_init(&daemon_like, NLK_GROUP_BIT(5u) | NLK_GROUP_BIT(6u) | NLK_GROUP_BIT(8u), 0, 0) != 0 ||
        (with_listener && !events.start())) {
        std::fprintf(stderr, "route_bench: cannot subscribe to the event bus\n");
        return 1;
    }

    runs all;
    if (!interleaved_runs(&all))
        return 1;
    sh("ip route flush table 40");
    nlk_msg_close(&daemon_like);
    if (with_listener)
        events.finish();
    const double f = median(all.facility), r = median(all.raw);
    const double i = g_ip_batch ? median(all.ip) : 0;
    std::printf("routes %d, runs %d: median static_route_table_add %.4f s (%.0f routes/s), ip -batch %.4f s, "
                "raw netlink %.4f s\n",
                g_routes, RUNS, f, g_routes / f, i, r);
    if (g_ip_batch) {
        std::printf("CPU time (user + system): static_route_table_add %.4f s, ip -batch %.4f s, ratio %.2f\n",
                    median(all.facility_cpu), median(all.ip_cpu),
                    median(all.facility_cpu) / median(all.ip_cpu));
        if (with_listener)
            std::printf("ratio to ip -batch %.2f, listener received %ld of %d events 29 (%u dropped)\n", f / i,
                        events.events.load(), g_routes * RUNS, events.lost);
        else
            std::printf("ratio to ip -batch %.2f\n", f / i);
    } else if (with_listener) {
        std::printf("listener received %ld of %d events 29 (%u dropped)\n", events.events.load(), g_routes * RUNS,
                    events.lost);
    }
    std::printf("process start and exit of route_raw, outside its figure: %.4f s (median)\n",
                median(all.raw_start));
    std::printf("ratio to raw netlink %.2f\n", f / r);
    return 0;
}
