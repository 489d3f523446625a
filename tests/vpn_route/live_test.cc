// The VPN route switches in the running daemon with the CGI stand-ins: what
// each VPN client is handed at start, on a set, after a restart and on a
// reload, and a hanging program that does not freeze the daemon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "live.h"
#include "orvane/vpn_route_cfg.h"
#include "tavrin_cgi.h"
#include "tavrin_host.h"

namespace {

// Removed before the first start of each test, but kept by restart(), which is how a test sees
// what was stored.
const char *const kConfig = "/app/app_config/orvane/config";

// "pptp=N" or "l2tp=N" for each program run, in journal order.
std::vector<std::string> handed()
{
    std::vector<std::string> out;
    for (const std::string &line : live::standin_journal()) {
        const size_t q = line.find("query=total_policy_route_enable=");
        if (q == std::string::npos)
            continue;
        // The marker is 32 characters long, so the value starts at q + 32 and runs to the next
        // space. For "query=total_policy_route_enable=-7 args:" the space is at q + 34, which
        // leaves a length of 2 and "-7".
        const std::string value = line.substr(q + 32, line.find(' ', q) - q - 32);
        out.push_back((line.find(" pptp_client_") != std::string::npos ? "pptp=" : "l2tp=") + value);
    }
    return out;
}

// Waits (bounded) until the journal has `count` hand-overs.
std::vector<std::string> wait_handed(size_t count)
{
    // 400 waits of 50 ms make about 20 s. On a timeout the shorter list is returned, and the
    // caller's comparison shows what did arrive.
    for (int i = 0; i < 400 && handed().size() < count; ++i)
        live::sleep_ms(50);
    return handed();
}

// Each test gets a daemon that starts without a configuration file. The process is kept in a
// member, so TearDown stops whichever daemon is current, also after a restart.
class LiveVpnRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        unlink(kConfig);
        daemon = live::start_daemon();
        ASSERT_TRUE(live::running(daemon)) << daemon.output();
    }
    void TearDown() override { live::stop(daemon); }

    void restart()
    {
        // The old daemon must have ended, with 0 from wait_exit, before the next one is started
        // and takes its place in the member.
        ASSERT_EQ(live::post_event(8, 3), 1);
        ASSERT_EQ(live::wait_exit(daemon, 20000), 0) << daemon.output();
        daemon = live::start_daemon();
        ASSERT_TRUE(live::running(daemon)) << daemon.output();
    }

    live::Process daemon;
};

TEST_F(LiveVpnRoute, StartSetRestartAndReloadHandTheSwitchesOver)
{
    using V = std::vector<std::string>;
    // No request is answered here that would mark the end of the start's hand-over, so the journal
    // is polled.
    EXPECT_EQ(wait_handed(2), (V{"pptp=0", "l2tp=0"})) << "a start without a file, PPTP first";

    // The fields are the reserved word, PPTP and L2TP, so this changes PPTP alone.
    vpn_route_cfg set{0, 1, 0};
    ASSERT_EQ(live::daemon_request(VPN_ROUTE_CMD_SET, &set), 0);
    EXPECT_EQ(handed(), (V{"pptp=0", "l2tp=0", "pptp=1"})) << "only the changed program, before the reply";

    restart();
    // The journal goes on across the restart: three earlier entries, then the two from the new
    // start. The fourth reads pptp=1 because the value came back from the file.
    EXPECT_EQ(wait_handed(5), (V{"pptp=0", "l2tp=0", "pptp=1", "pptp=1", "l2tp=0"})) << "kept in the file";
    vpn_route_cfg got{};
    ASSERT_EQ(live::daemon_request(VPN_ROUTE_CMD_GET, &got), 0);
    EXPECT_EQ(got.pptp_route_enable, 1);

    EXPECT_EQ(live::daemon_request(4), 0); // reload: both again
    // Five entries and two from the reload. They are read without waiting, so both programs must
    // have run before the reply.
    EXPECT_EQ(handed().size(), 7u);
    EXPECT_EQ(handed()[5], "pptp=1");
    EXPECT_EQ(handed()[6], "l2tp=0");

    // From the shell: a set, the switches and the journal.
    live::Outcome r = live::run_built("tools/tavrin/tavrin", {"vpn", "set", "l2tp=-7"});
    EXPECT_EQ(r.status, 0) << r.out;
    // PPTP still shows 1: the command changes just the switch it names.
    EXPECT_TRUE(r.has("pptp_route_enable 1\nl2tp_route_enable -7\n")) << r.out;
    r = live::run_built("tools/tavrin/tavrin", {"standin", "journal"});
    // Entry 8 follows the seven above, so the set ran one program, and that was L2TP.
    EXPECT_TRUE(r.has("8 l2tp_client_set_total_policy_route.cgi pid=")) << r.out;
    EXPECT_TRUE(r.has("query=total_policy_route_enable=-7 ")) << r.out;
    r = live::run_built("tools/tavrin/tavrin", {"vpn", "set", "pptp=one"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.has("pptp: 'one' is not a number (-2147483648 to 2147483647)")) << r.out;
}

TEST_F(LiveVpnRoute, AHangingProgramIsEndedAndTheDaemonGoesOn)
{
    // Lets both runs of the start finish first. Otherwise the start's own L2TP run could be the
    // one that meets the hang mode.
    wait_handed(2);
    {
        std::ofstream("/app/sim/standin/l2tp_client_set_total_policy_route.cgi.mode") << "hang\n";
    }
    vpn_route_cfg set{0, 0, 1};
    ASSERT_EQ(live::daemon_request(VPN_ROUTE_CMD_SET, &set), 0) << "returns once the program is ended";
    EXPECT_EQ(handed().back(), "l2tp=1");
    EXPECT_TRUE(live::zombie_children(daemon.pid).empty());
    EXPECT_TRUE(live::children_of(daemon.pid).empty()) << "the hanging program is gone";

    // The count is taken after the set has returned, so the two further calls awaited, for about
    // 10 s at most, come after the hang.
    const uint32_t ticks = tavrin_host::counted_calls("get_run_time");
    for (int i = 0; i < 200 && tavrin_host::counted_calls("get_run_time") < ticks + 2; ++i)
        live::sleep_ms(50);
    EXPECT_GE(tavrin_host::counted_calls("get_run_time"), ticks + 2) << "still ticking";
    vpn_route_cfg got{};
    ASSERT_EQ(live::daemon_request(VPN_ROUTE_CMD_GET, &got), 0);
    EXPECT_EQ(got.l2tp_route_enable, 1) << "stored all the same";
}

} // namespace
