// The VPN route switches in-process: what a set hands over and counts, what
// every load hands over, and the values' round trip through the file.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control.h"
#include "module_api.h"
#include "orvane/vpn_route_cfg.h"
#include "persistence.h"
#include "tavrin_fake.h"
#include "vpn_route_module.h"

namespace {

// The programs are not run in these tests. The paths are compared with what the fake call_cgi
// recorded.
const std::string PPTP = "/app/pptp_client/pptp_client_set_total_policy_route.cgi";
const std::string L2TP = "/app/l2tp_client/l2tp_client_set_total_policy_route.cgi";

using Handed = std::vector<std::pair<std::string, std::string>>; // program, text

// The module's handler is called directly while a fake call_cgi records each hand-over and returns
// a failure. Tests read the effects through handed(), get() and config_dirty, and SetUp brings all
// three back to a known start.
class VpnRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        tavrin_fake::fail("call_cgi", -4, -1); // the programs fail: nothing may depend on it
        ASSERT_EQ(vpn_route_ctrl_handler(CTRL_INIT, nullptr, 0, 0), 0);
        // Cleared after CTRL_INIT, so that a test counts its own changes and nothing from the
        // setup.
        config_dirty = 0;
    }

    // Returns the hand-overs since the last call and forgets them, so a second call sees just what
    // came later. It also checks that the one integer passed is 0, the value call_cgi accepts as
    // its third argument.
    static Handed handed()
    {
        Handed out;
        for (const auto &c : tavrin_fake::calls_named("call_cgi")) {
            EXPECT_EQ(c.ints, (std::vector<long long>{0}));
            out.emplace_back(c.text, std::string(c.data.begin(), c.data.end()));
        }
        tavrin_fake::clear_calls();
        return out;
    }

    static vpn_route_cfg get()
    {
        // No test stores -7, so a field that the GET leaves unwritten stands out.
        vpn_route_cfg r{-7, -7, -7};
        EXPECT_EQ(vpn_route_ctrl_handler(VPN_ROUTE_CMD_GET, &r, 0, 0), 0);
        return r;
    }

    // Taken by value so that tests can write the record as a literal and the handler still gets an
    // address.
    static int set(vpn_route_cfg r) { return vpn_route_ctrl_handler(VPN_ROUTE_CMD_SET, &r, 0, 0); }
};

TEST_F(VpnRoute, set_fn)
{
    struct Case {
        const char *what;
        vpn_route_cfg request;
        Handed handed;
        // One count for each switch that changed: {0, 2, 3} over zeros gives 2, and a request
        // equal to what is stored gives 0.
        int dirty;
        vpn_route_cfg after;
    };
    const Case cases[] = {
        {"nothing changed", {0, 0, 0}, {}, 0, {0, 0, 0}},
        {"PPTP 0 to 1", {0, 1, 0}, {{PPTP, "total_policy_route_enable=1"}}, 1, {0, 1, 0}},
        {"both, PPTP first", {0, 2, 3}, {{PPTP, "total_policy_route_enable=2"}, {L2TP, "total_policy_route_enable=3"}}, 2, {0, 2, 3}},
        {"L2TP -1", {0, 0, -1}, {{L2TP, "total_policy_route_enable=-1"}}, 1, {0, 0, -1}},
        {"the smallest value", {0, INT_MIN, 0}, {{PPTP, "total_policy_route_enable=-2147483648"}}, 1, {0, INT_MIN, 0}},
        {"a reserved word is ignored", {99, 0, 0}, {}, 0, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has to start from zeros. After {0, 2, 3}, the L2TP -1 row would otherwise also
        // change PPTP from 2 to 0 and hand over both.
        SetUp();
        // The set succeeds although the fake call_cgi returns -4.
        EXPECT_EQ(set(c.request), 0);
        EXPECT_EQ(handed(), c.handed);
        EXPECT_EQ(config_dirty, c.dirty);
        const vpn_route_cfg r = get();
        // The reserved word reads back as 0 even after a request that carried 99.
        EXPECT_EQ(r.reserved, 0);
        EXPECT_EQ(r.pptp_route_enable, c.after.pptp_route_enable);
        EXPECT_EQ(r.l2tp_route_enable, c.after.l2tp_route_enable);
    }
    // SET and GET refuse a null record, and an unknown command gets the same -1.
    EXPECT_EQ(vpn_route_ctrl_handler(VPN_ROUTE_CMD_SET, nullptr, 0, 0), -1);
    EXPECT_EQ(vpn_route_ctrl_handler(VPN_ROUTE_CMD_GET, nullptr, 0, 0), -1);
    EXPECT_EQ(vpn_route_ctrl_handler(0x3ff, nullptr, 0, 0), -1);
    EXPECT_EQ(vpn_route_ctrl_handler(CTRL_SCHEMA, nullptr, 0, 0), -1);
}

TEST_F(VpnRoute, EveryLoadHandsBothOverAndTheValuesSurviveTheFile)
{
    std::remove(CONFIG_PATH);
    ASSERT_EQ(control_entry(CTRL_SCHEMA, nullptr, 0, 0), 0);
    control_entry(CTRL_LOAD, nullptr, 0, 0); // no file: defaults
    EXPECT_EQ(handed(), (Handed{{PPTP, "total_policy_route_enable=0"}, {L2TP, "total_policy_route_enable=0"}}));

    ASSERT_EQ(set({0, -1, INT_MIN}), 0);
    ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    // Puts the switches back to their defaults, so the values read below can come from the file
    // alone.
    ASSERT_EQ(vpn_route_ctrl_handler(CTRL_INIT, nullptr, 0, 0), 0);
    // Drops the two hand-overs made by the set. They carry the same values as those of the load,
    // and would make four pairs where two are expected.
    handed();
    control_entry(CTRL_LOAD, nullptr, 0, 0);
    EXPECT_EQ(get().pptp_route_enable, -1);
    EXPECT_EQ(get().l2tp_route_enable, INT_MIN);
    EXPECT_EQ(handed(), (Handed{{PPTP, "total_policy_route_enable=-1"},
                                {L2TP, "total_policy_route_enable=-2147483648"}}));
}

} // namespace
