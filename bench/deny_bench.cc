// The deny list's dearest event: one new host meets a full list of 100
// active hosts, so the module tests the new host, purges (visiting all 100,
// dropping none) and rebuilds the group. Against the simulated router; the
// counter platform_calls is the number of platform calls one event makes.
//
// Run it in a sandbox: scripts/sandbox -- build/release/bench/deny_bench
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <cstring>

#include "boa_deny_module.h"
#include "module_api.h"
#include "orvane/boa_deny_cfg.h"
#include "tavrin_fake.h"
#include "tavrin_host_lan.h"

namespace {

uint32_t ip_of(int n) { return htonl(0xc0a80000u + static_cast<uint32_t>(n)); }

void full_list()
{
    tavrin_host::lan_reset();
    for (int n = 1; n <= 101; ++n) {
        tavrin_host::lan_host_record h;
        h.name = "bench";
        h.mac[4] = static_cast<uint8_t>(n >> 8);
        h.mac[5] = static_cast<uint8_t>(n);
        h.ip = ip_of(n);
        h.state_bits = 1u << 3;
        h.alive = n <= 100; // host 101 appears later
        tavrin_host::lan_host_add(h);
    }
    clear_hosts();
    boa_deny_handler(CTRL_INIT, nullptr, 0, 0);
    boa_deny_handler(CTRL_START, nullptr, 0, 0);
    boa_deny_cfg on{1, 0, ip_of(1)};
    boa_deny_handler(BOA_DENY_CMD_SET, &on, 0, 0);
}

void new_host_event(uint8_t *message)
{
    const uint32_t group = 5, ip = ip_of(101);
    std::memcpy(message + 8, &group, 4);
    std::memcpy(message + 36, &ip, 4);
    boa_deny_event_handler(message);
}

void BM_NewHostAgainstFullList(benchmark::State &state)
{
    static uint8_t message[8192];
    full_list();
    tavrin_fake::reset(); // counts the calls of one event
    full_list();
    tavrin_fake::clear_calls();
    new_host_event(message);
    const size_t calls = tavrin_fake::calls().size();
    const size_t visits = tavrin_fake::calls_named("dump_host_info").size();
    tavrin_fake::record(false);
    for (auto _ : state)
        new_host_event(message);
    state.counters["platform_calls"] = static_cast<double>(calls);
    state.counters["host_tests"] = static_cast<double>(visits);
    state.counters["listed"] = boa_deny_host_count();
    clear_hosts();
}
BENCHMARK(BM_NewHostAgainstFullList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
