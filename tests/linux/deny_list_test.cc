// The web administration's deny list: the nftables text of the groups on
// it, and the calls against the kernel's nf_tables in the sandbox's own
// network namespace, a listener on the admin port and hosts that connect.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "lan_rig.h"
#include "linux_fixture.h"
#include "nft_text.h"
#include "tavrin_user_group.h"

namespace {

// Returns the address in network byte order, the form the group entries take. The result of
// inet_pton is not checked, so pass only valid dotted addresses.
uint32_t ip_of(const std::string &text)
{
    in_addr a{};
    inet_pton(AF_INET, text.c_str(), &a);
    return a.s_addr;
}

// Turns a negative result into "(refused)", so one string comparison covers both outcomes. Each
// group is given as its id, its entry count and its entries; the id ends up in the set's name, 3
// as deny_3.
std::string text_of(const std::vector<tavrin_linux::nft_group> &groups, std::vector<uint16_t> ports)
{
    char out[4096];
    const int n = tavrin_linux::nft_ruleset_text(groups.data(), groups.size(), ports.data(), ports.size(), out, sizeof out);
    return n < 0 ? "(refused)" : std::string(out, static_cast<size_t>(n));
}

TEST(DenyListText, GroupsBecomeSetsAndOneRuleEach)
{
    // Out of order on purpose. Sorted, 5-9 and 8-12 overlap and 13 follows directly, so they join
    // into 5-13, while 20 stays alone. The joining matters because an nftables interval set
    // without auto-merge rejects overlapping elements.
    const ugrp_entry a[] = {{ip_of("192.168.1.20"), ip_of("192.168.1.20")},
                            {ip_of("192.168.1.5"), ip_of("192.168.1.9")},
                            {ip_of("192.168.1.8"), ip_of("192.168.1.12")},   // overlaps the one before
                            {ip_of("192.168.1.13"), ip_of("192.168.1.13")}}; // adjacent to it
    const ugrp_entry b[] = {{ip_of("10.0.0.1"), ip_of("10.0.0.1")}};
    // Declaring the table empty before deleting it lets the delete succeed whether or not the
    // table was there. nft applies a file as one transaction, so the old rules and the new ones
    // change over together.
    EXPECT_EQ(text_of({{3, 4, a}, {7, 1, b}}, {80, 443}),
              "table inet tavrin_admin {}\n"
              "delete table inet tavrin_admin\n"
              "table inet tavrin_admin {\n"
              "\tset deny_3 {\n\t\ttype ipv4_addr\n\t\tflags interval\n"
              "\t\telements = { 192.168.1.5-192.168.1.13, 192.168.1.20 }\n\t}\n"
              "\tset deny_7 {\n\t\ttype ipv4_addr\n\t\tflags interval\n\t\telements = { 10.0.0.1 }\n\t}\n"
              "\tchain input {\n\t\ttype filter hook input priority 0; policy accept;\n"
              "\t\tip saddr @deny_3 tcp dport { 80, 443 } reject with tcp reset\n"
              "\t\tip saddr @deny_7 tcp dport { 80, 443 } reject with tcp reset\n"
              "\t}\n}\n");
    // No group on the list: the table goes.
    EXPECT_EQ(text_of({}, {80}), "table inet tavrin_admin {}\ndelete table inet tavrin_admin\n");
    // One entry whose end lies before its start refuses the whole text, not just that entry.
    const ugrp_entry reversed[] = {{ip_of("192.168.1.9"), ip_of("192.168.1.5")}};
    EXPECT_EQ(text_of({{1, 1, reversed}}, {80}), "(refused)");
    char small[64];
    // Even the text for no groups takes 58 characters, so a size of 40 must fail rather than
    // return a ruleset cut short.
    EXPECT_EQ(tavrin_linux::nft_ruleset_text(nullptr, 0, nullptr, 0, small, 40), -1);
}

// Gives each test two hosts on the bridge, listeners on ports 80, 8080 and 22, and a foreign
// nftables table. Only the first two ports are the administration's; port 22 is there to show that
// other services stay reachable.
class DenyListKernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(linux_test::lan_rig::run("nft list tables >/dev/null"), 0)
            << "nf_tables is not available (the nft program or the kernel's nf_tables): this test needs both";
        linux_test::use_config(dir_, "webadmin_port 80 8080\nrun_dir " + dir_.file("run") + "\n");
        for (int n : {1, 2})
            ASSERT_TRUE(rig_.add_host(n));
        for (int port : {80, 8080, 22})
            listen_on(port);
        // Another table of the machine's, which the platform must not touch.
        ASSERT_EQ(linux_test::lan_rig::run("nft add table inet keepme && nft add chain inet keepme c"), 0);
    }
    // GoogleTest calls this even when an assertion in SetUp has failed, so it closes whichever
    // sockets were opened by then.
    void TearDown() override
    {
        for (int fd : listeners_)
            close(fd);
    }

    void listen_on(int port)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address is INADDR_ANY, so the hosts reach the listener through whichever
        // address the router has on the bridge.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
        ASSERT_EQ(listen(fd, 64), 0); // the kernel completes connections without accept
        listeners_.push_back(fd);
    }

    // Relies on nft's exit status alone, so an nft that cannot run would also read as no table;
    // SetUp has made sure that it runs.
    static bool table_there(const char *name)
    {
        return linux_test::lan_rig::run(std::string("nft list table inet ") + name + " >/dev/null 2>&1") == 0;
    }

    // Registers one entry per host, with start and end the same address. It returns the id, or a
    // negative value on failure; the group is not on the deny list until add_boa_deny_ugrp.
    static int group_of(std::vector<int> hosts)
    {
        std::vector<ugrp_entry> e;
        for (int n : hosts)
            e.push_back({ip_of(linux_test::lan_rig::host_ip(n)), ip_of(linux_test::lan_rig::host_ip(n))});
        return register_user_group("boa_deny_user_group", static_cast<int>(e.size()), e.data());
    }

    linux_test::scratch_dir dir_;
    linux_test::lan_rig rig_;
    std::vector<int> listeners_;
};

TEST_F(DenyListKernel, AHostOnTheListIsRefusedAtTheAdminPortsOnly)
{
    const int id = group_of({1});
    // An id of 0 is valid; only a negative value means failure.
    ASSERT_GE(id, 0);
    EXPECT_FALSE(table_there("tavrin_admin")); // registered, not yet on the list
    EXPECT_EQ(rig_.connect_from(1, 80), 0);

    ASSERT_EQ(add_boa_deny_ugrp(id), 0);
    EXPECT_TRUE(table_there("tavrin_admin"));
    // The listener is still open, so the refusal can only come from the rule. It arrives at once
    // because the rule rejects with a reset; a dropped packet would leave the host waiting.
    EXPECT_EQ(rig_.connect_from(1, 80), ECONNREFUSED);
    EXPECT_EQ(rig_.connect_from(1, 8080), ECONNREFUSED);
    EXPECT_EQ(rig_.connect_from(1, 22), 0);
    EXPECT_EQ(rig_.connect_from(2, 80), 0);
    EXPECT_EQ(add_boa_deny_ugrp(id), 0); // already on it

    ASSERT_EQ(del_boa_deny_ugrp(id), 0);
    // Adding twice succeeds, but removing twice does not: the second call finds the group off the
    // list.
    EXPECT_LT(del_boa_deny_ugrp(id), 0);
    EXPECT_FALSE(table_there("tavrin_admin"));
    EXPECT_EQ(rig_.connect_from(1, 80), 0);
    EXPECT_TRUE(table_there("keepme"));
    EXPECT_EQ(unregister_group(0, id), 0);
    EXPECT_LT(unregister_group(0, id), 0);
}

TEST_F(DenyListKernel, TheTableGoesWithTheLastGroupAndUnregisterTakesAGroupOff)
{
    // Both groups are registered under the same name and still get ids of their own, so the id is
    // what tells them apart.
    const int a = group_of({1}), b = group_of({2});
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    ASSERT_EQ(add_boa_deny_ugrp(a), 0);
    ASSERT_EQ(add_boa_deny_ugrp(b), 0);
    EXPECT_EQ(rig_.connect_from(2, 80), ECONNREFUSED);
    ASSERT_EQ(unregister_group(0, b), 0); // still on the list: taken off with it
    EXPECT_EQ(rig_.connect_from(2, 80), 0);
    // Taking b off must leave a's rule in force: the table stays until the last group has gone.
    EXPECT_EQ(rig_.connect_from(1, 80), ECONNREFUSED);
    EXPECT_LT(add_boa_deny_ugrp(b), 0);
    ASSERT_EQ(unregister_group(0, a), 0);
    EXPECT_FALSE(table_there("tavrin_admin"));
    EXPECT_EQ(rig_.connect_from(1, 80), 0);
    EXPECT_TRUE(table_there("keepme"));
}

TEST_F(DenyListKernel, ANftThatFailsChangesNothingAndSaysSo)
{
    const int id = group_of({1});
    ASSERT_GE(id, 0);
    // /bin/false exits with a failure, standing for an nft that rejects the ruleset. run_dir stays
    // the same across both changes of configuration, and the id registered before them is still
    // accepted afterwards.
    linux_test::use_config(dir_, "webadmin_port 80\nnft /bin/false\nrun_dir " + dir_.file("run") + "\n");
    EXPECT_LT(add_boa_deny_ugrp(id), 0);
    EXPECT_EQ(rig_.connect_from(1, 80), 0);
    linux_test::use_config(dir_, "webadmin_port 80\nrun_dir " + dir_.file("run") + "\n");
    EXPECT_LT(del_boa_deny_ugrp(id), 0); // the failed add left it off the list
    ASSERT_EQ(add_boa_deny_ugrp(id), 0);
    EXPECT_EQ(rig_.connect_from(1, 80), ECONNREFUSED);
    ASSERT_EQ(unregister_group(0, id), 0);
}

// Needs neither nft nor the hosts: groups are only registered here and never put on the deny list.
// The scratch run_dir keeps these registrations apart from the other tests'.
TEST(UserGroups, ArgumentsAndTheRegistrysRoom)
{
    linux_test::scratch_dir dir;
    linux_test::use_config(dir, "run_dir " + dir.file("run") + "\n");
    const ugrp_entry one[] = {{ip_of("192.0.2.1"), ip_of("192.0.2.1")}};
    const ugrp_entry reversed[] = {{ip_of("192.0.2.9"), ip_of("192.0.2.1")}};
    EXPECT_LT(register_user_group(nullptr, 1, one), 0);
    EXPECT_LT(register_user_group("g", 0, one), 0);
    EXPECT_LT(register_user_group("g", UGRP_ENTRY_MAX + 1, one), 0);
    EXPECT_LT(register_user_group("g", 1, nullptr), 0);
    // A name of exactly UGRP_NAME_MAX characters is already too long.
    EXPECT_LT(register_user_group(std::string(UGRP_NAME_MAX, 'n').c_str(), 1, one), 0);
    EXPECT_LT(register_user_group("g", 1, reversed), 0);
    EXPECT_LT(unregister_group(1, 0), 0);
    std::vector<int> ids;
    for (;;) {
        const int id = register_user_group("g", 1, one);
        if (id < 0)
            break;
        ids.push_back(id);
        // Stops the loop should registration never refuse; the expected limit is the 16 checked
        // below.
        ASSERT_LE(ids.size(), 64u);
    }
    EXPECT_EQ(ids.size(), 16u);
    for (int id : ids)
        EXPECT_EQ(unregister_group(0, id), 0);
    // Room comes back: many cycles later a group still registers.
    for (int i = 0; i < 300; ++i) {
        // With room for 16, a slot not given back would make this fail by cycle 16, counted from
        // 0.
        const int id = register_user_group("g", 1, one);
        ASSERT_GE(id, 0) << "cycle " << i;
        ASSERT_EQ(unregister_group(0, id), 0);
    }
}

} // namespace
