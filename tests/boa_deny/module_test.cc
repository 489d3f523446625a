// The deny list module's commands, host list, purge and group against the
// simulated router's host table and user groups.
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "boa_deny_module.h"
#include "boa_deny_state.h"
#include "deny_fixture.h"
#include "module_api.h"
#include "tavrin_fake.h"
#include "tavrin_host_lan.h"
#include "tavrin_lan.h"

namespace {

constexpr uint32_t ACTIVE = 1u << 3;

// The same addresses as the fixture's host_ip, in the order given. The order matters, because the
// results are compared element by element with a list that runs from the host seen longest ago.
std::vector<uint32_t> ips(std::initializer_list<int> hosts)
{
    std::vector<uint32_t> out;
    for (int n : hosts)
        out.push_back(htonl(0xc0a80100u + static_cast<uint32_t>(n)));
    return out;
}

// One row of SetTable: the state before, the request, and what is expected of the answer, the
// stored settings, the dirty flag and the group.
struct set_case {
    const char *what;
    int32_t on_before; // module state: enable, with ip of host 1
    int32_t enable;    // the request
    int ip_host;       // 0 = ip 0
    int result;
    int32_t enable_after;
    int ip_host_after;
    int dirty;
    bool group_after;
};

TEST_F(DenyModule, SetTable)
{
    // In the first row 7 is normalised to 1, which equals the stored settings, so nothing becomes
    // dirty and the group stays. Switching on with ip 0 is refused and changes nothing. An off
    // request for host 2 while off is expected to set the dirty flag and still leave host 1
    // stored.
    const set_case cases[] = {
        {"enable 7 with the same ip while on", 1, 7, 1, 0, 1, 1, 0, true},
        {"on with ip 0", 0, 1, 0, -1, 0, 1, 0, false},
        {"off while on", 1, 0, 1, 0, 0, 1, 1, false},
        {"off with another ip while off", 0, 0, 2, 0, 0, 1, 1, false},
        {"on while off", 0, 1, 1, 0, 1, 1, 1, true},
        {"another ip while on", 1, 1, 2, 0, 1, 2, 1, true},
    };
    for (const set_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs these two once per test, so they are called by hand to give each row
        // a fresh module and host table.
        TearDown();
        SetUp();
        add_hosts(1, 3, ACTIVE);
        start();
        // The state before: ip of host 1 stored, on or off.
        ASSERT_EQ(set(1, host_ip(1)), 0);
        // Switching on first and then off leaves the ip of host 1 stored in both cases; a request
        // that is off from the start would not show that.
        if (!c.on_before) {
            ASSERT_EQ(set(0, host_ip(1)), 0);
        }
        // The requests that set the scene made the config dirty themselves, and the flag has to
        // count the tested request alone.
        config_dirty = 0;

        boa_deny_cfg echoed{};
        EXPECT_EQ(set(c.enable, c.ip_host ? host_ip(c.ip_host) : 0, &echoed), c.result);
        EXPECT_EQ(echoed.enable, c.enable ? 1 : 0) << "the request's enable comes back normalised";
        EXPECT_EQ(echoed.ugrp_id, 77) << "the request's group id is not touched";
        // 55 differs from the 77 that set() sends, so a group id written by get would show.
        boa_deny_cfg now{0, 55, 0};
        ASSERT_EQ(control(BOA_DENY_CMD_GET, &now), 0);
        EXPECT_EQ(now.enable, c.enable_after);
        EXPECT_EQ(now.ip, host_ip(c.ip_host_after));
        EXPECT_EQ(now.ugrp_id, 55) << "get leaves bytes 4-7";
        EXPECT_EQ(config_dirty, c.dirty);
        EXPECT_EQ(groups(), c.group_after ? 1u : 0u);
        if (c.group_after) {
            std::vector<uint32_t> expected = ips({1, 2, 3});
            // The kept host is never a member of the group: with host 2 kept, hosts 1 and 3 are
            // refused.
            expected.erase(std::find(expected.begin(), expected.end(), host_ip(c.ip_host_after)));
            EXPECT_EQ(refused(), expected);
        }
    }
    EXPECT_EQ(control(BOA_DENY_CMD_SET, nullptr), -1);
    EXPECT_EQ(control(BOA_DENY_CMD_GET, nullptr), -1);
    // A command the module does not know answers -1, as null data does for set and get.
    EXPECT_EQ(control(0x4ff), -1);
}

// With the kept host taken out no member remains. The set still succeeds, but an empty group is
// not registered.
TEST_F(DenyModule, OnlyTheKeptHostListedRegistersNoGroup)
{
    add_hosts(1, 1, ACTIVE);
    start();
    EXPECT_EQ(set(1, host_ip(1)), 0);
    EXPECT_EQ(calls("register_user_group"), 0u);
    EXPECT_EQ(groups(), 0u);
}

TEST_F(DenyModule, SeedingTakesBits3And5NotBit8)
{
    add_hosts(1, 1, 1u << 3);
    add_hosts(2, 2, 1u << 5);
    add_hosts(3, 3, 1u << 8);
    add_hosts(4, 4, 1u << 4);
    start();
    EXPECT_EQ(listed(), ips({1, 2}));
    // Bit 8 counts as active from then on: its event lists the host.
    event(host_ip(3));
    EXPECT_EQ(listed(), ips({1, 2, 3}));
    EXPECT_EQ(event(host_ip(4)), 0) << "the handler answers 0 for every message";
    EXPECT_EQ(listed(), ips({1, 2, 3})) << "bit 4 is not active";
}

TEST_F(DenyModule, SeedingIgnoresAFailedTable)
{
    add_hosts(1, 3, ACTIVE);
    // The failure holds for one call: the first start seeds nothing and still leaves the module
    // usable, and the second start reads the table and fills the list.
    tavrin_fake::fail("dump_host_alive", -1);
    start();
    EXPECT_TRUE(listed().empty());
    start();
    EXPECT_EQ(listed(), ips({1, 2, 3}));
}

// A platform that counts more hosts than its area holds: the area's 256
// entries are seeded, as get_ass_host_info lists them, and nothing past it
// is read (the area is allocated to the byte, so the sanitizer would see it).
TEST_F(DenyModule, SeedingTakesTheFirst256EntriesOfAnOverlongTable)
{
    // 257 is the first count past the area, 300 lies clearly beyond it.
    for (int answer : {257, 300}) {
        SCOPED_TRACE(answer);
        tavrin_fake::script(
            "dump_host_alive",
            [answer](tavrin_fake::fake_call &call) {
                auto *area = static_cast<lan_host_entry *>(call.ptrs[0]);
                for (int i = 0; i < LAN_HOST_MAX; ++i) {
                    area[i].ip = htonl(0xc0a80000u + static_cast<uint32_t>(i + 1));
                    area[i].state_bits = i == 0 || i == 100 || i == LAN_HOST_MAX - 1 ? ACTIVE : 0;
                }
                return answer;
            },
            1);
        start();
        EXPECT_EQ(listed(), (std::vector<uint32_t>{htonl(0xc0a80001u), htonl(0xc0a80065u), htonl(0xc0a80100u)}));
        // Otherwise the next count would start with these three hosts already listed.
        clear_hosts();
    }
}

TEST_F(DenyModule, FullListOfActiveHostsListsNothingNewButRebuilds)
{
    add_hosts(1, 100, ACTIVE);
    start();
    ASSERT_EQ(set(1, host_ip(1)), 0);
    const std::vector<uint32_t> members = refused();
    // 100 listed hosts less the kept one.
    ASSERT_EQ(members.size(), 99u);
    add_hosts(101, 101, ACTIVE);
    // From here the recorded calls belong to the event alone.
    tavrin_fake::clear_calls();
    event(host_ip(101));
    const std::vector<uint32_t> now = listed();
    EXPECT_EQ(now.size(), 100u);
    EXPECT_EQ(std::count(now.begin(), now.end(), host_ip(101)), 0);
    EXPECT_EQ(calls("dump_host_info"), 101u) << "the new host's test, then one per node purged";
    EXPECT_EQ(calls("register_user_group"), 1u);
    // The group was registered again, yet with the same members, since the purge found no inactive
    // host to drop and the new one found no place.
    EXPECT_EQ(refused(), members);
    EXPECT_EQ(groups(), 1u);
}

// Hosts 3, 6 and so on up to 90 become inactive, 30 in all. The first 25 of them, 3 to 75, are
// dropped, while 78, 81, 84, 87 and 90 stay although inactive. Host 101 then joins at the tail,
// which makes 76 listed hosts.
TEST_F(DenyModule, FullListDropsThe25InactiveSeenLongestAgo)
{
    add_hosts(1, 100, ACTIVE);
    start();
    uptime_now = 10; // young: a full list drops inactive hosts of any age
    std::vector<uint32_t> expected;
    int inactive = 0;
    for (int n = 1; n <= 100; ++n) {
        if (n % 3 == 0 && inactive < 30) {
            set_state(n, 0);
            if (++inactive <= 25)
                continue; // the 25 seen longest ago go
        }
        expected.push_back(host_ip(n));
    }
    add_hosts(101, 101, ACTIVE);
    event(host_ip(101));
    expected.push_back(host_ip(101));
    EXPECT_EQ(listed(), expected);
}

// Hosts 31 to 60 are inactive. The purge at 1800 drops 31 to 55 and leaves 35 hosts; the one at
// 3600 takes the remaining five. The time counts from the last purge, so at 3599, 1799 seconds
// later, nothing happens.
TEST_F(DenyModule, PeriodicPurgeDrops25OldInactiveThenTheRest)
{
    add_hosts(1, 60, ACTIVE);
    start();
    ASSERT_EQ(set(1, host_ip(1)), 0);
    const std::vector<uint32_t> members = refused();
    for (int n = 31; n <= 60; ++n)
        set_state(n, 0);
    tavrin_fake::clear_calls();
    uptime_now = 1799;
    control(CTRL_TICK);
    EXPECT_EQ(listed().size(), 60u) << "not yet 1800 s";
    uptime_now = 1800;
    control(CTRL_TICK);
    EXPECT_EQ(listed().size(), 35u);
    EXPECT_EQ(listed().back(), host_ip(60)) << "the 25 seen longest ago went first";
    uptime_now = 3599;
    control(CTRL_TICK);
    EXPECT_EQ(listed().size(), 35u);
    uptime_now = 3600;
    control(CTRL_TICK);
    EXPECT_EQ(listed(), ips({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                             24, 25, 26, 27, 28, 29, 30}));
    EXPECT_EQ(calls("register_user_group"), 0u) << "a purge never rebuilds";
    // The dropped hosts are still refused, because the group keeps its members until something
    // rebuilds it.
    EXPECT_EQ(refused(), members);
}

TEST_F(DenyModule, HostEvents)
{
    add_hosts(1, 3, ACTIVE);
    start();
    ASSERT_EQ(set(1, host_ip(1)), 0);
    // The node of host 1 is held by pointer over the events below: moving to the tail relinks the
    // same node, so its last_seen can be read from here.
    boa_deny_host *first = deny_state.head;
    uptime_now = 40;

    tavrin_fake::clear_calls();
    event(host_ip(1), 1);
    EXPECT_EQ(listed(), ips({1, 2, 3})) << "code 1 at byte 4: ignored";
    EXPECT_EQ(first->last_seen, 0u);
    event(host_ip(1), 0, 6);
    EXPECT_EQ(listed(), ips({1, 2, 3})) << "another group: ignored";

    event(host_ip(1));
    EXPECT_EQ(listed(), ips({2, 3, 1})) << "a listed host moves to the tail";
    EXPECT_EQ(first->last_seen, 40u);
    // A listed host needs no look at the host table and no new group, since the membership stays
    // the same.
    EXPECT_EQ(calls("dump_host_info"), 0u);
    EXPECT_EQ(calls("register_user_group"), 0u);

    event(host_ip(9));
    EXPECT_EQ(listed(), ips({2, 3, 1})) << "an unknown host is inactive";
    EXPECT_EQ(calls("register_user_group"), 0u);

    add_hosts(4, 4, ACTIVE);
    event(host_ip(4));
    EXPECT_EQ(listed(), ips({2, 3, 1, 4}));
    EXPECT_EQ(refused(), ips({2, 3, 4}));
    EXPECT_EQ(groups(), 1u) << "the old group went before the new one came";
    // A null message is the exception to the handler's usual answer of 0.
    EXPECT_EQ(boa_deny_event_handler(nullptr), -1);
}

// Registering a group takes two steps, and each is made to fail in turn. A set that repeats the
// stored settings must then still do the work, because the group is not yet in force.
TEST_F(DenyModule, AFailedRegistrationIsReportedAndTheSameSetRetries)
{
    add_hosts(1, 3, ACTIVE);
    start();
    tavrin_fake::fail("register_user_group", -1);
    EXPECT_EQ(set(1, host_ip(1)), -2);
    EXPECT_EQ(config_dirty, 1) << "the settings are stored and counted";
    EXPECT_EQ(groups(), 0u);
    EXPECT_EQ(set(1, host_ip(1)), 0) << "the same set tries again";
    EXPECT_EQ(refused(), ips({2, 3}));
    // The retry brought no new settings, so the count stays at 1.
    EXPECT_EQ(config_dirty, 1);
    EXPECT_EQ(set(1, host_ip(1)), 0);
    // One call that failed and one that succeeded; the third set made none.
    EXPECT_EQ(calls("register_user_group"), 2u) << "once in force, the same set changes nothing";

    tavrin_fake::fail("add_boa_deny_ugrp", -1);
    EXPECT_EQ(set(1, host_ip(2)), -2);
    EXPECT_EQ(groups(), 1u) << "registered but not on the deny list";
    // refused() looks at denied groups alone, so a group that is merely registered has no members
    // there.
    EXPECT_TRUE(refused().empty());
    EXPECT_EQ(set(1, host_ip(2)), 0);
    EXPECT_EQ(groups(), 1u) << "the retry released the first";
    EXPECT_EQ(refused(), ips({1, 3}));
}

// The settings are changed directly in deny_state, as a reload would leave them, and the command
// that follows has to bring the group in line with them.
TEST_F(DenyModule, TheGroupFollowsDefaultsReloadAndStop)
{
    add_hosts(1, 3, ACTIVE);
    start();
    ASSERT_EQ(set(1, host_ip(1)), 0);
    ASSERT_EQ(groups(), 1u);
    // A reload that turns the module off: the held group goes at once.
    deny_state.cfg.enable = 0;
    EXPECT_EQ(control(CTRL_LOADED), 0);
    EXPECT_EQ(groups(), 0u);
    EXPECT_EQ(control(CTRL_STOP), 0);
    // The reload released the group, so the stop after it found none to release.
    EXPECT_EQ(calls("unregister_group"), 1u);

    // A reload that moves ip: the group follows.
    ASSERT_EQ(set(1, host_ip(1)), 0);
    deny_state.cfg.ip = host_ip(3);
    control(CTRL_LOADED);
    // Before the reload hosts 2 and 3 were refused, with host 1 kept.
    EXPECT_EQ(refused(), ips({1, 2}));
    // Defaults: off.
    EXPECT_EQ(control(CTRL_DEFAULTS), 0);
    EXPECT_EQ(groups(), 0u);
    EXPECT_EQ(deny_state.cfg.enable, 0);
    EXPECT_EQ(deny_state.cfg.ip, 0u);

    // Stop drops a group whatever the switch says, and keeps the list.
    ASSERT_EQ(set(1, host_ip(1)), 0);
    // No reload is announced here, so the group is still held while the switch already reads off.
    deny_state.cfg.enable = 0;
    EXPECT_EQ(control(CTRL_STOP), 0);
    EXPECT_EQ(groups(), 0u);
    EXPECT_EQ(listed().size(), 3u);
    tavrin_fake::clear_calls();
    EXPECT_EQ(control(CTRL_STOP), 0);
    EXPECT_TRUE(tavrin_fake::calls().empty()) << "stop without a group calls nothing";

    // A second CTRL_INIT from a client: the group it would forget goes first.
    ASSERT_EQ(set(1, host_ip(1)), 0);
    ASSERT_EQ(groups(), 1u);
    EXPECT_EQ(control(CTRL_INIT), 0);
    EXPECT_EQ(groups(), 0u);
    EXPECT_TRUE(refused().empty());
    // The id is back at its mark for no group, so a later stop has nothing to release.
    EXPECT_EQ(deny_state.cfg.ugrp_id, BOA_DENY_NO_GROUP);
}

TEST_F(DenyModule, SchemaRegistersTheSection)
{
    EXPECT_EQ(control(CTRL_SCHEMA, nullptr), -1);
    txt_list root{};
    tavrin_fake::fail("txt_head_add", 0);
    // The failed section answers -1 before any key is added, which is why the count below is two
    // over both calls.
    EXPECT_EQ(control(CTRL_SCHEMA, &root), -1);
    EXPECT_EQ(control(CTRL_SCHEMA, &root), 0);
    const auto keys = tavrin_fake::calls_named("txt_add");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].text, "enable");
    EXPECT_EQ(keys[0].ints, (std::vector<long long>{4, TXT_TYPE_INT, 0}));
    EXPECT_EQ(keys[1].text, "ip");
    // The last number is the field's offset in the record: 0 for enable and 8 for ip. Bytes 4 to
    // 7, the group id, have no key.
    EXPECT_EQ(keys[1].ints, (std::vector<long long>{4, TXT_TYPE_IPV4, 8}));
}

} // namespace
