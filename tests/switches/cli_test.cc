// The `assist` tool's switch commands, as a person uses them, against the
// wireless-sim and ap-timer-sim service processes of this test's sandbox.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "live.h"

namespace {

using live::Outcome;

// Runs the command-line tool as a new process for each command and checks its exit status and
// printed text. The fixture starts the wireless and AP timer services first and waits until both
// listen. Because a set and the following get are separate runs of the tool, a value that comes
// back must have been kept by a service.
Outcome assist(const std::vector<std::string> &args) { return live::run_built("tools/assist/assist", args); }

class SwitchCommands : public testing::Test {
protected:
    void SetUp() override
    {
        wireless = live::start({live::built("tools/wireless-sim/wireless-sim")});
        ap_timer = live::start({live::built("tools/ap-timer-sim/ap-timer-sim")});
        ASSERT_TRUE(wireless.wait_output("listening", 30000)) << wireless.output();
        ASSERT_TRUE(ap_timer.wait_output("listening", 30000)) << ap_timer.output();
    }
    // Runs after a failed start too, so a service that did come up is not left behind.
    void TearDown() override
    {
        live::stop(ap_timer);
        live::stop(wireless);
    }

    live::Process wireless, ap_timer;
};

TEST_F(SwitchCommands, WifiSwitch)
{
    Outcome r = assist({"get-wifi"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("wifi_switch        ON\n")) << r.out;

    EXPECT_EQ(assist({"set-wifi", "OFF"}).status, 0);
    r = assist({"set-wifi", "on"}); // not a switch text: nothing changes
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("result 0\n")) << r.out;
    r = assist({"--json", "get-wifi"});
    EXPECT_EQ(r.out, "{\"records\":[{\"wifi_switch\":\"OFF\"}],\"result\":0}\n");
}

TEST_F(SwitchCommands, WifiScheduleRoundTripsInTheReadableForm)
{
    // Three windows on one day each make six points, a start and an end per window. The hour may
    // be given as one digit; it is printed back with two.
    Outcome r = assist({"set-wifi-timer", "mon,tue 22:00-06:00 sun 1:30-05:00"});
    EXPECT_EQ(r.status, 0) << r.out;
    r = assist({"get-wifi-timer"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("wifi_timer_num     6\n")) << r.out;
    EXPECT_TRUE(r.has("wifi_timer         mon 22:00-06:00 tue 22:00-06:00 sun 01:30-05:00\n")) << r.out;

    // Several words and several windows per day list work as one schedule.
    EXPECT_EQ(assist({"set-wifi-timer", "all", "00:00-01:00", "sat,sun 12:00-13:00 14:00-15:00"}).status, 0);
    // Seven days with one window and two days with two windows make 7 + 4 = 11 windows, hence 22
    // points.
    r = assist({"get-wifi-timer"});
    EXPECT_TRUE(r.has("wifi_timer_num     22\n")) << r.out;
    EXPECT_TRUE(r.has("wifi_timer         sun 00:00-01:00 mon 00:00-01:00")) << r.out;
    EXPECT_TRUE(r.has("sat 00:00-01:00 sun 12:00-13:00 sat 12:00-13:00 sun 14:00-15:00 sat 14:00-15:00\n")) << r.out;

    // An empty schedule is valid input and removes the stored one.
    EXPECT_EQ(assist({"set-wifi-timer", ""}).status, 0);
    r = assist({"get-wifi-timer"});
    EXPECT_TRUE(r.has("wifi_timer_num     0\n")) << r.out;
}

TEST_F(SwitchCommands, BadSchedulesAndBadPoints)
{
    // Status 2 means the tool could not turn the text into points, status 1 that the library
    // refused the points, and 0 that they were stored.
    const struct {
        const char *schedule;
        int status;
        const char *output;
    } cases[] = {
        {"mon 25:00-01:00", 2, "neither days nor a window"},
        {"22:00-06:00", 2, "window before any day"},
        {"mon 22:00", 2, "neither days nor a window"},
        {"someday 22:00-06:00", 2, "neither days nor a window"},
        // Points passed as they are: the library's own codes come back.
        {"8/22:00/0", 1, "result -3: a point is not valid"},
        {"1/22:00/0 1/06:00/2", 1, "result -3: a point is not valid"},
        {"1/22:00/0 1/06:00/1", 0, "result 0\n"},
    };
    for (const auto &c : cases) {
        const Outcome r = assist({"set-wifi-timer", c.schedule});
        // The schedule is printed on failure, since the loop alone would not show which case
        // broke.
        EXPECT_EQ(r.status, c.status) << c.schedule << "\n"
                                      << r.out;
        EXPECT_TRUE(r.has(c.output)) << c.schedule << "\n"
                                     << r.out;
    }
    // Each word is one raw point, so 101 of them are one over the limit. The tool stops with
    // status 2 before the library's own codes come into play.
    std::string many;
    for (int i = 0; i < 101; ++i)
        many += "1/01:00/0 ";
    const Outcome r = assist({"set-wifi-timer", many});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.has("more than 100 points")) << r.out;
}

} // namespace
