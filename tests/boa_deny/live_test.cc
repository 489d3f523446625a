// The deny list in the running daemon: hosts on the simulated router, the
// module switched on over IPC, and the simulated web administration asked
// whom it refuses; the group follows new hosts, the switch, a shutdown and
// a restart.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "live.h"
#include "orvane/boa_deny_cfg.h"
#include "tavrin_host.h"
#include "tavrin_host_lan.h"

namespace {

uint32_t ip(const char *text) { return inet_addr(text); }

// The number n becomes the last MAC byte, so hosts of one test need different numbers. Bit 3 is
// one of the state bits that seeding accepts as active.
void add_host(const char *name, int n, const char *address)
{
    tavrin_host::lan_host_record h;
    h.name = name;
    h.mac[0] = 2;
    h.mac[5] = static_cast<uint8_t>(n);
    h.ip = ip(address);
    h.state_bits = 1u << 3;
    ASSERT_EQ(tavrin_host::lan_host_add(h), 0);
}

// An answer of 0 or more counts as a refusal, a negative one as let in.
bool refused(const char *address) { return tavrin_host::web_admin_refuses(ip(address)) >= 0; }

// Waits (bounded, generously) until the web administration's answer for
// `address` is `want`.
bool becomes(const char *address, bool want)
{
    // 200 tries with 50 ms between them give up after about 10 seconds.
    for (int i = 0; i < 200; ++i) {
        if (refused(address) == want)
            return true;
        live::sleep_ms(50);
    }
    return false;
}

// The daemon is started by the test body and not by SetUp, so that hosts can be in the table
// before the module seeds its list from it.
class LiveDeny : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_host::router_reset();
        // Settings stored by an earlier test would otherwise switch the module on at start. A
        // restart within one test does not pass through here and keeps them.
        unlink(ORVANE_CONFIG_PATH);
    }
    // Runs also when a failed ASSERT left the test early, so no daemon outlives its test.
    void TearDown() override { live::stop(daemon); }

    void start()
    {
        daemon = live::start_daemon();
        ASSERT_TRUE(live::running(daemon)) << daemon.output();
    }
    void shutdown()
    {
        ASSERT_GE(live::post_event(8, 3), 1);
        // The daemon has 20 seconds to end by itself, and must do so with status 0.
        EXPECT_EQ(live::wait_exit(daemon, 20000), 0) << daemon.output();
    }
    live::Process daemon;
};

TEST_F(LiveDeny, RefusesEveryOtherSeenHostAndLeavesNothingBehind)
{
    add_host("a", 1, "192.168.1.10");
    add_host("b", 2, "192.168.1.11");
    add_host("c", 3, "192.168.1.12");
    start();

    boa_deny_cfg on{1, 0, ip("192.168.1.10")};
    // The group is in force once the request is answered, so the checks below ask at once. A new
    // host's event has no answer to wait for, which is why that check polls with becomes().
    ASSERT_EQ(live::daemon_request(BOA_DENY_CMD_SET, &on), 0);
    EXPECT_FALSE(refused("192.168.1.10"));
    EXPECT_TRUE(refused("192.168.1.11"));
    EXPECT_TRUE(refused("192.168.1.12"));
    EXPECT_FALSE(refused("192.168.1.99")) << "a host never seen is let in";

    add_host("d", 4, "192.168.1.13"); // its host event reaches the daemon
    EXPECT_TRUE(becomes("192.168.1.13", true));
    EXPECT_FALSE(refused("192.168.1.10"));

    boa_deny_cfg off{0, 0, 0};
    ASSERT_EQ(live::daemon_request(BOA_DENY_CMD_SET, &off), 0);
    for (const char *a : {"192.168.1.10", "192.168.1.11", "192.168.1.12", "192.168.1.13"})
        EXPECT_FALSE(refused(a)) << a;
    EXPECT_TRUE(tavrin_host::user_groups().empty());

    ASSERT_EQ(live::daemon_request(BOA_DENY_CMD_SET, &on), 0);
    EXPECT_TRUE(refused("192.168.1.11"));
    shutdown();
    EXPECT_TRUE(tavrin_host::user_groups().empty()) << "a shutdown while on releases the group";
    EXPECT_FALSE(refused("192.168.1.11"));

    // The settings survive a restart, and the group is built again at start.
    start();
    // Zeros differ from the expected settings, so the values checked below must come from the
    // daemon's answer.
    boa_deny_cfg now{0, 0, 0};
    ASSERT_EQ(live::daemon_request(BOA_DENY_CMD_GET, &now), 0);
    EXPECT_EQ(now.enable, 1);
    EXPECT_EQ(now.ip, ip("192.168.1.10"));
    EXPECT_TRUE(refused("192.168.1.11"));
    // Host d was first listed through its event. After the restart it is found by seeding, since
    // the simulated table still holds it.
    EXPECT_TRUE(refused("192.168.1.13"));
    EXPECT_FALSE(refused("192.168.1.10"));
    shutdown();
}

TEST_F(LiveDeny, ToolsSwitchAndAsk)
{
    const std::string tavrin = "tools/tavrin/tavrin";
    ASSERT_EQ(live::run_built(tavrin, {"hosts", "add", "a", "02:00:00:00:00:01", "192.168.1.10", "1"}).status, 0);
    ASSERT_EQ(live::run_built(tavrin, {"hosts", "add", "b", "02:00:00:00:00:02", "192.168.1.11", "2"}).status, 0);
    // Adding the same host a second time has to fail.
    EXPECT_NE(live::run_built(tavrin, {"hosts", "add", "b", "02:00:00:00:00:02", "192.168.1.11", "2"}).status, 0);
    start();
    EXPECT_EQ(live::run_built(tavrin, {"deny", "on", "192.168.1.10"}).status, 0);
    EXPECT_TRUE(live::run_built(tavrin, {"webadmin", "check", "192.168.1.11"}).has("refused by group"));
    EXPECT_TRUE(live::run_built(tavrin, {"webadmin", "check", "192.168.1.10"}).has("let in"));
    EXPECT_TRUE(live::run_built(tavrin, {"deny", "show"}).has("192.168.1.10"));

    // A failure switched on for the running system reaches the client.
    EXPECT_EQ(live::run_built(tavrin, {"fail", "register_user_group", "-1", "1"}).status, 0);
    EXPECT_EQ(live::run_built(tavrin, {"deny", "on", "192.168.1.11"}).status, 1);
    EXPECT_EQ(live::run_built(tavrin, {"deny", "on", "192.168.1.11"}).status, 0) << "the same set retries";
    EXPECT_TRUE(live::run_built(tavrin, {"webadmin", "check", "192.168.1.10"}).has("refused by group"));
    EXPECT_EQ(live::run_built(tavrin, {"deny", "off"}).status, 0);
    EXPECT_TRUE(live::run_built(tavrin, {"webadmin"}).has("user groups: 0 of"));
    shutdown();
}

} // namespace
