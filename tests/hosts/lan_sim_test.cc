// The simulated router's network side as the platform calls and the host
// controls see it: the host table and its events, interfaces by number and
// name, the user-group registry and deny list, failures on request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/select.h>

#include <cstring>

#include "sim/lan_hosts.h"
#include "tavrin_event.h"
#include "tavrin_fake.h"
#include "tavrin_host_lan.h"
#include "tavrin_lan.h"
#include "tavrin_netif.h"
#include "tavrin_user_group.h"

namespace {

// Changes the simulated router through its host controls and reads the result back through the
// platform calls, or the other way round for groups, where the web administration's refusal is the
// view checked. host(n) derives a distinct name, hardware address and IP address from n, so a test
// can name a host again by its number alone. SetUp resets the router before each test, which the
// exact counts and limits below depend on. Events are read from a handle that has to be open
// before the change that posts them.
tavrin_host::lan_host_record host(int n, const std::string &name = "")
{
    tavrin_host::lan_host_record h;
    h.name = name.empty() ? "h" + std::to_string(n) : name;
    h.mac[0] = 2;
    h.mac[4] = static_cast<uint8_t>(n >> 8);
    h.mac[5] = static_cast<uint8_t>(n);
    h.ip = htonl(0x0a000000u + static_cast<uint32_t>(n));
    h.kind = 2;
    h.state_bits = 0x28;
    h.aux = 7;
    return h;
}

struct SimRouter : ::testing::Test {
    void SetUp() override
    {
        tavrin_fake::reset();
        tavrin_fake::record(false);
    }
};

// Reads the next event of group 5 within a generous bound; false if none.
bool next_event(nlk_handle &h, uint8_t (&message)[64])
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(h.fd, &set);
    timeval wait{5, 0};
    // select gives 0 when the five seconds run out and -1 on an error, and both count as no event.
    if (select(h.fd + 1, &set, nullptr, nullptr, &wait) != 1)
        return false;
    // Cleared first, so that bytes of an earlier event cannot pass for this one's.
    std::memset(message, 0, sizeof message);
    return nlk_msg_recv(&h, message, sizeof message) == HOST_EVENT_SIZE;
}

uint32_t word(const uint8_t *m, size_t at)
{
    uint32_t w;
    // Copied rather than read through a cast pointer, since the byte buffer promises no alignment
    // for a 32-bit word.
    std::memcpy(&w, m + at, 4);
    return w;
}

TEST_F(SimRouter, HostsAndTheirEvents)
{
    nlk_handle h{};
    // Joined before the first host is added, so the add already has a listener.
    ASSERT_EQ(__nlk_msg_init(&h, NLK_GROUP_BIT(NLK_GROUP_HOSTS), 0, 0), 0);
    uint8_t m[64];

    ASSERT_EQ(tavrin_host::lan_host_add(host(1)), 0);
    ASSERT_TRUE(next_event(h, m));
    EXPECT_EQ(word(m, 4), HOST_EVENT_UP);
    EXPECT_EQ(word(m, 8), NLK_GROUP_HOSTS);
    EXPECT_EQ(word(m, 36), host(1).ip);

    tavrin_host::lan_host_record changed = host(1);
    changed.state_bits = 0;
    changed.alive = false;
    ASSERT_EQ(tavrin_host::lan_host_update(changed), 0);
    ASSERT_TRUE(next_event(h, m));
    EXPECT_EQ(word(m, 4), HOST_EVENT_UP) << "a change is posted like an appearance";
    ASSERT_EQ(tavrin_host::lan_host_remove(host(1).ip), 0);
    ASSERT_TRUE(next_event(h, m));
    EXPECT_EQ(word(m, 4), HOST_EVENT_GONE);
    nlk_msg_close(&h);

    tavrin_host::lan_host_record no_address = host(1);
    no_address.ip = 0;
    EXPECT_EQ(tavrin_host::lan_host_add(no_address), -1);
    // A name may fill its 32 bytes completely: 33 characters are refused, and 32 are accepted on
    // the next line.
    EXPECT_EQ(tavrin_host::lan_host_add(host(1, std::string(33, 'x'))), -1);
    // Host 1 was removed above, so adding it again also shows that the removal freed its address
    // and hardware address.
    ASSERT_EQ(tavrin_host::lan_host_add(host(1, std::string(32, 'x'))), 0);
    tavrin_host::lan_host_record same_mac = host(2);
    std::memcpy(same_mac.mac, host(1).mac, 6);
    // This record has a new IP address but host 1's hardware address, and one match is enough for
    // -2.
    EXPECT_EQ(tavrin_host::lan_host_add(same_mac), -2);
    EXPECT_EQ(tavrin_host::lan_host_add(host(1)), -2);
    for (int n = 2; n <= 256; ++n)
        ASSERT_EQ(tavrin_host::lan_host_add(host(n)), 0) << n;
    EXPECT_EQ(tavrin_host::lan_host_add(host(257)), -3);
}

TEST_F(SimRouter, PlatformCallsReadTheTable)
{
    ASSERT_EQ(tavrin_host::lan_host_add(host(1, std::string(32, 'x'))), 0);
    tavrin_host::lan_host_record gone = host(2);
    gone.alive = false;
    ASSERT_EQ(tavrin_host::lan_host_add(gone), 0);
    ASSERT_EQ(tavrin_host::lan_host_add(host(3)), 0);

    static lan_host_entry area[LAN_HOST_MAX];
    std::memset(area, 0, sizeof area);
    ASSERT_EQ(dump_host_alive(area), 2) << "the host that left is not alive";
    EXPECT_EQ(area[0].ip, host(1).ip);
    EXPECT_EQ(std::memcmp(area[0].name, std::string(32, 'x').data(), 32), 0) << "32 bytes, no NUL";
    // Hosts alive are packed without gaps: host 3 follows host 1 directly, although host 2 was
    // added between them.
    EXPECT_EQ(area[1].ip, host(3).ip);
    EXPECT_EQ(area[1].kind, 2);
    EXPECT_EQ(area[1].state_bits, 0x28u);
    EXPECT_EQ(area[1].aux, 7u);
    EXPECT_EQ(area[1].mac[5], 3);

    lan_host_entry e{};
    EXPECT_EQ(dump_host_info(host(2).ip, &e), 0) << "a known host, alive or not";
    EXPECT_EQ(e.ip, host(2).ip);
    EXPECT_LT(dump_host_info(host(9).ip, &e), 0);

    char name[32];
    EXPECT_TRUE(tavrin_sim::lan_host_name(host(3).mac, name));
    // Only the two characters are compared, because a 32-byte name buffer has no room for a NUL
    // after a full name.
    EXPECT_EQ(std::string(name, 2), "h3");
    EXPECT_FALSE(tavrin_sim::lan_host_name(host(9).mac, name));
}

TEST_F(SimRouter, InterfacesByNumberAndName)
{
    ASSERT_NE(qv_get_if(1), nullptr) << "a fresh router has interfaces 1 and 2";
    ASSERT_NE(qv_get_if(2), nullptr);
    EXPECT_EQ(qv_get_if(9), nullptr);
    EXPECT_EQ(qv_ifname2if("ppp0"), nullptr);

    tavrin_host::net_interface i;
    i.number = 5;
    i.name = "ppp0";
    i.record.gateway = inet_addr("10.8.0.1");
    ASSERT_EQ(tavrin_host::interface_set(i), 0);
    const qv_if *by_name = qv_ifname2if("ppp0");
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(by_name->gateway, inet_addr("10.8.0.1"));
    ASSERT_NE(qv_get_if(5), nullptr);
    EXPECT_EQ(qv_get_if(5)->gateway, inet_addr("10.8.0.1"));

    i.number = 6; // the name moves
    // A name belongs to one interface at a time, so setting ppp0 as number 6 takes number 5 away
    // instead of leaving two entries.
    ASSERT_EQ(tavrin_host::interface_set(i), 0);
    EXPECT_EQ(qv_get_if(5), nullptr);
    EXPECT_NE(qv_get_if(6), nullptr);
    EXPECT_EQ(qv_ifname2if(std::string(40, 'x').c_str()), nullptr);
}

TEST_F(SimRouter, GroupsAndTheWebAdministration)
{
    // Both ends of a range belong to it, so equal ends make a range of one address.
    const ugrp_entry range[2] = {{inet_addr("10.0.0.5"), inet_addr("10.0.0.5")},
                                 {inet_addr("10.0.0.10"), inet_addr("10.0.0.20")}};
    const int id = register_user_group("g", 2, range);
    ASSERT_GE(id, 0);
    EXPECT_EQ(tavrin_host::web_admin_refuses(inet_addr("10.0.0.5")), -1) << "registered is not refused";
    ASSERT_EQ(add_boa_deny_ugrp(id), 0);
    EXPECT_EQ(tavrin_host::web_admin_refuses(inet_addr("10.0.0.5")), id);
    EXPECT_EQ(tavrin_host::web_admin_refuses(inet_addr("10.0.0.15")), id) << "ranges compare in address order";
    EXPECT_EQ(tavrin_host::web_admin_refuses(inet_addr("10.0.0.21")), -1);
    EXPECT_EQ(tavrin_host::web_admin_refuses(inet_addr("10.0.0.6")), -1);
    // Leaving the deny list does not unregister the group, so the same id can be put back on the
    // list below. A second removal fails.
    ASSERT_EQ(del_boa_deny_ugrp(id), 0);
    EXPECT_LT(del_boa_deny_ugrp(id), 0);
    EXPECT_EQ(tavrin_host::web_admin_refuses(inet_addr("10.0.0.5")), -1);
    ASSERT_EQ(add_boa_deny_ugrp(id), 0);
    ASSERT_EQ(unregister_group(0, id), 0);
    EXPECT_EQ(tavrin_host::web_admin_refuses(inet_addr("10.0.0.5")), -1) << "unregistering takes it off the list";
    EXPECT_LT(unregister_group(0, id), 0);
    // An id that is no longer registered cannot be put on the deny list.
    EXPECT_LT(add_boa_deny_ugrp(id), 0);

    EXPECT_LT(register_user_group("g", 0, range), 0);
    // The array holds two entries only, so this count has to be refused before any entry is read.
    EXPECT_LT(register_user_group("g", 257, range), 0);
    EXPECT_LT(register_user_group(nullptr, 1, range), 0);
    // The registry is bounded, so a leaked group shows.
    for (int n = 0; n < tavrin_host::USER_GROUP_MAX; ++n)
        ASSERT_GE(register_user_group("g", 1, range), 0) << n;
    // The loop above filled every place, which also shows that the refused and unregistered groups
    // hold none. The shared name is no obstacle, so this refusal is down to the limit.
    EXPECT_LT(register_user_group("g", 1, range), 0);
    EXPECT_EQ(tavrin_host::user_groups().size(), static_cast<size_t>(tavrin_host::USER_GROUP_MAX));
}

TEST_F(SimRouter, FailuresOnRequest)
{
    // The last argument is the number of calls that fail, with 0 meaning all calls until it is
    // taken back. A call that returns a pointer answers null instead of the number.
    ASSERT_EQ(tavrin_host::platform_fail("qv_ifname2if", -1, 1), 0);
    ASSERT_EQ(tavrin_host::platform_fail("dump_host_alive", -4, 2), 0);
    ASSERT_EQ(tavrin_host::platform_fail("get_wan_config", -7, 0), 0);
    EXPECT_EQ(qv_ifname2if("br0"), nullptr);
    EXPECT_NE(qv_ifname2if("br0"), nullptr) << "once";
    static lan_host_entry area[LAN_HOST_MAX];
    EXPECT_EQ(dump_host_alive(area), -4);
    EXPECT_EQ(dump_host_alive(area), -4);
    // The two failures are used up, so the call reads the table again, which is empty after the
    // reset.
    EXPECT_EQ(dump_host_alive(area), 0);
    wan_config w{};
    w.unit = 1;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(get_wan_config(&w), -7) << "every time";
    // A result of 0 takes the standing failure back.
    ASSERT_EQ(tavrin_host::platform_fail("get_wan_config", 0, 0), 0);
    EXPECT_EQ(get_wan_config(&w), 0);
    EXPECT_EQ(w.mode, 3u);
    // Failures with a count leave the list by themselves once they are used up.
    EXPECT_TRUE(tavrin_host::platform_failures().empty());
}

} // namespace
