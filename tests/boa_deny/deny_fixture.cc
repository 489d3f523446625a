/*
 * Drives the module's handler inside the test process and reads the outcome back from two sides:
 * the module's own linked list and the simulated router's user groups. SetUp puts the fake, the
 * clock, the purge time and the dirty flag back before CTRL_INIT. A test then adds its hosts and
 * sends the start command itself, since seeding reads the host table at that moment. The set and
 * event helpers build the raw inputs.
 */
#include "deny_fixture.h"

#include <arpa/inet.h>

#include <cstring>

#include "boa_deny_module.h"
#include "boa_deny_state.h"
#include "module_api.h"
#include "tavrin_fake.h"
#include "tavrin_host_lan.h"

void DenyModule::SetUp()
{
    tavrin_fake::reset();
    clear_hosts();
    uptime_now = 0;
    deny_state.last_purge = 0;
    config_dirty = 0;
    control(CTRL_INIT);
}

void DenyModule::TearDown()
{
    control(CTRL_STOP);
    clear_hosts();
}

uint32_t DenyModule::host_ip(int n) { return htonl(0xc0a80100u + static_cast<uint32_t>(n)); }

void DenyModule::add_hosts(int first, int last, uint32_t state_bits)
{
    for (int n = first; n <= last; ++n) {
        tavrin_host::lan_host_record h;
        h.name = "host" + std::to_string(n);
        h.mac[0] = 2;
        h.mac[4] = static_cast<uint8_t>(n >> 8);
        h.mac[5] = static_cast<uint8_t>(n);
        h.ip = host_ip(n);
        h.state_bits = state_bits;
        // A failed ASSERT ends just this helper, not the test that called it, so the caller goes
        // on with fewer hosts.
        ASSERT_EQ(tavrin_host::lan_host_add(h), 0) << n;
    }
}

void DenyModule::set_state(int n, uint32_t state_bits)
{
    tavrin_host::lan_host_record h;
    ASSERT_TRUE(tavrin_host::lan_host(host_ip(n), &h));
    h.state_bits = state_bits;
    ASSERT_EQ(tavrin_host::lan_host_update(h), 0);
}

int DenyModule::control(uint32_t type, void *data) { return boa_deny_handler(type, data, 0, 0); }

int DenyModule::set(int32_t enable, uint32_t ip, boa_deny_cfg *out)
{
    // 77 marks the group id so that SetTable can see it come back unchanged.
    boa_deny_cfg request{enable, 77, ip};
    const int r = control(BOA_DENY_CMD_SET, &request);
    if (out)
        *out = request;
    return r;
}

int DenyModule::event(uint32_t ip, uint32_t code, uint32_t group)
{
    static uint8_t message[8192];
    std::memset(message, 0, sizeof message);
    std::memcpy(message + 4, &code, 4);
    std::memcpy(message + 8, &group, 4);
    std::memcpy(message + 36, &ip, 4);
    return boa_deny_event_handler(message);
}

std::vector<uint32_t> DenyModule::listed()
{
    std::vector<uint32_t> out;
    for (const boa_deny_host *n = deny_state.head; n; n = n->next)
        out.push_back(n->ip);
    EXPECT_EQ(out.size(), static_cast<size_t>(deny_state.host_num));
    return out;
}

std::vector<uint32_t> DenyModule::refused()
{
    std::vector<uint32_t> out;
    for (const auto &g : tavrin_host::user_groups())
        if (g.denied)
            for (const ugrp_entry &e : g.entries) {
                // Just the first address is collected, so a range wider than one address would go
                // unnoticed without this check.
                EXPECT_EQ(e.first, e.last);
                out.push_back(e.first);
            }
    return out;
}

size_t DenyModule::groups() { return tavrin_host::user_groups().size(); }

size_t DenyModule::calls(const char *name) { return tavrin_fake::calls_named(name).size(); }
