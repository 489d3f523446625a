// route_bench: how fast the domestic list fills table 40. A deterministic
// list of 8,000 networks is installed by static_route_table_add and, as the
// same routes, by `ip -batch` in the same network namespace, table 40
// flushed between; several runs each, medians compared. The last line is
// "ratio X": the facility's median over ip's (lower is faster).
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
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "static_route/static_route.h"
#include "tavrin_event.h"
#include "tavrin_host.h"
#include "tavrin_host_lan.h"
#include "tavrin_util.h"

namespace {

constexpr int ROUTES = 8000;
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

// 8,000 distinct /24 networks in a fixed scattered order.
bool write_lists()
{
    mkdir("/app/orvane", 0755);
    mkdir("/app/orvane/bin", 0755);
    FILE *list = std::fopen(DOMESTIC_LIST_PATH, "w");
    FILE *batch = std::fopen(BATCH_PATH, "w");
    if (!list || !batch)
        return false;
    for (int i = 0; i < ROUTES; ++i) {
        const int n = (i * 2719) % ROUTES; // 2719 is prime to 8000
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
    if (n != ROUTES) {
        std::fprintf(stderr, "route_bench: %s left %d routes in table 40, not %d\n", who, n, ROUTES);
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

} // namespace

int main(int argc, char **argv)
{
    const bool with_listener = argc > 1 && std::strcmp(argv[1], "--listener") == 0;
    if (argc > 2 || (argc == 2 && !with_listener)) {
        std::fprintf(stderr, "usage: route_bench [--listener]\n");
        return 2;
    }
    if (!std::getenv("ORVANE_SANDBOX_ROOT")) {
        const std::string self = argv[0];
        execl(ORVANE_SOURCE_DIR "/scripts/sandbox", "sandbox", "--net-admin", self.c_str(),
              with_listener ? "--listener" : static_cast<char *>(nullptr), static_cast<char *>(nullptr));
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

    std::vector<double> facility, ip, facility_cpu, ip_cpu;
    for (int run = 0; run < RUNS; ++run) {
        sh("ip route flush table 40 2>/dev/null");
        double t0 = now_s(), c0 = cpu_s(RUSAGE_SELF);
        if (static_route_table_add("wan0") != 0)
            return 1;
        facility.push_back(now_s() - t0);
        facility_cpu.push_back(cpu_s(RUSAGE_SELF) - c0);
        if (!check_full("static_route_table_add"))
            return 1;

        sh("ip route flush table 40");
        t0 = now_s();
        c0 = cpu_s(RUSAGE_CHILDREN);
        if (sh(std::string("ip -batch ") + BATCH_PATH) != 0) {
            std::fprintf(stderr, "route_bench: ip -batch failed\n");
            return 1;
        }
        ip.push_back(now_s() - t0);
        ip_cpu.push_back(cpu_s(RUSAGE_CHILDREN) - c0);
        if (!check_full("ip -batch"))
            return 1;
        std::printf("run %d: static_route_table_add %.3f s, ip -batch %.3f s\n", run + 1, facility.back(), ip.back());
    }
    sh("ip route flush table 40");
    nlk_msg_close(&daemon_like);
    if (with_listener)
        events.finish();
    const double f = median(facility), i = median(ip);
    std::printf("routes %d, runs %d: median static_route_table_add %.3f s (%.0f routes/s), ip -batch %.3f s\n",
                ROUTES, RUNS, f, ROUTES / f, i);
    std::printf("CPU time (user + system): static_route_table_add %.3f s, ip -batch %.3f s, ratio %.2f\n",
                median(facility_cpu), median(ip_cpu), median(facility_cpu) / median(ip_cpu));
    if (with_listener)
        std::printf("ratio %.2f, listener received %ld of %d events 29 (%u dropped)\n", f / i,
                    events.events.load(), ROUTES * RUNS, events.lost);
    else
        std::printf("ratio %.2f\n", f / i);
    return 0;
}
