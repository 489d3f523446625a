// The deny list module in-process against the simulated router: a fresh
// module, host table and double for each test, and short ways to drive the
// module and see its list and its group.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "orvane/boa_deny_cfg.h"

class DenyModule : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // 192.168.1.n in network order.
    static uint32_t host_ip(int n);
    // Adds hosts first..last to the simulated table with `state_bits`.
    static void add_hosts(int first, int last, uint32_t state_bits);
    static void set_state(int n, uint32_t state_bits);

    static int control(uint32_t type, void *data = nullptr);
    static void start() { control(1); }
    // BOA_DENY_CMD_SET with `enable` and `ip`; the request as it came back in *out.
    static int set(int32_t enable, uint32_t ip, boa_deny_cfg *out = nullptr);
    // One host event as the main loop hands it over (an 8192-byte buffer).
    static int event(uint32_t ip, uint32_t code = 0, uint32_t group = 5);

    // The listed addresses, head (seen longest ago) first.
    static std::vector<uint32_t> listed();
    // The members of the groups on the web administration's deny list, and
    // how many groups the registry holds.
    static std::vector<uint32_t> refused();
    static size_t groups();
    static size_t calls(const char *name);
};
