// The whole road of an LED schedule in one sandbox: the `assist` tool sets
// it through libassist, the running daemon darkens the simulated LEDs
// inside its window, and libassist reads the same points back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assist.h"
#include "live.h"
#include "local_clock.h"
#include "switch_items.h"
#include "tavrin_host.h"
#include "tavrin_host_leds.h"
#include "tavrin_ipc.h"

namespace {

using switches_test::clock_at;
using switches_test::texts_of;
using Texts = std::vector<std::string>;

// Follows an LED schedule through separate processes: the tool stores it, the daemon acts on it,
// and the test watches the simulated LEDs and reads the points back. The fixture resets the
// simulated router and sets the clock before it starts the daemon, so the daemon begins from a
// known state. LED changes happen in another process, so the tests poll for them with a time
// limit.
constexpr int kSystemLed = 5;

using live::Outcome;

Outcome assist(const std::vector<std::string> &args) { return live::run_built("tools/assist/assist", args); }

// Waits (bounded) until the system LED is dark or lit as wanted.
bool system_led_becomes(bool dark)
{
    // At most 300 looks 20 ms apart, about six seconds in all.
    for (int i = 0; i < 300; ++i) {
        if (tavrin_host::led_dark(kSystemLed) == dark)
            return true;
        live::sleep_ms(20);
    }
    return false;
}

class LedScheduleEndToEnd : public testing::Test {
protected:
    // The LED read at the end shows that the daemon answers before a test relies on it.
    void SetUp() override
    {
        tavrin_host::router_reset();
        clock_at(23, 30);
        daemon = live::start_daemon();
        auto conf = std::make_unique<ass_switch_conf>();
        ASSERT_EQ(get_ass_led_timer(conf.get()), 0) << "the daemon does not answer\n"
                                                    << daemon.output();
    }
    void TearDown() override { live::stop(daemon); }

    live::Process daemon;
};

TEST_F(LedScheduleEndToEnd, ToolSetsTheScheduleAndTheDaemonDarkensInsideTheWindow)
{
    ASSERT_FALSE(tavrin_host::led_dark(kSystemLed));

    // The clock stands at 23:30, inside the Wednesday window, so the LEDs should go dark without
    // any clock change. This counts on clock_at choosing a Wednesday.
    Outcome r = assist({"set-led-timer", "wed 23:00-01:00 sat,sun 02:00-06:30"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(system_led_becomes(true)) << daemon.output();
    const Outcome leds = live::run_built("tools/tavrin/tavrin", {"leds"});
    EXPECT_NE(leds.out.find("dark"), std::string::npos) << leds.out;
    EXPECT_EQ(leds.out.find("lit"), std::string::npos) << leds.out;

    auto conf = std::make_unique<ass_switch_conf>();
    std::memset(conf.get(), 0, sizeof *conf);
    ASSERT_EQ(get_ass_led_timer(conf.get()), 0);
    EXPECT_STREQ(conf->led_mode, "TIMER");
    // Days come back as digits with Sunday as 7 and ahead of Saturday, whatever order they were
    // typed in. The 01:00 end keeps day 3 although it falls on Thursday.
    EXPECT_EQ(texts_of(conf->led_timer, conf->led_timer_num),
              (Texts{"3 23:00 0", "3 01:00 1", "7 02:00 0", "7 06:30 1", "6 02:00 0", "6 06:30 1"}));

    r = assist({"get-led-timer"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("led_timer          wed 23:00-01:00 sun 02:00-06:30 sat 02:00-06:30\n"), std::string::npos)
        << r.out;

    r = assist({"set-led", "ON"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(system_led_becomes(false));
}

TEST_F(LedScheduleEndToEnd, TheDaemonLooksAgainAsTheClockMovesIntoTheWindow)
{
    clock_at(21, 0);
    Outcome r = assist({"set-led-timer", "wed 22:00-23:00"});
    ASSERT_EQ(r.status, 0) << r.out;
    // Gives the daemon time to darken the LED wrongly; a check made at once could pass too early.
    live::sleep_ms(200);
    EXPECT_FALSE(tavrin_host::led_dark(kSystemLed));

    // The module evaluates every 30 s of uptime.
    clock_at(22, 15);
    // The wall clock is moved first, so the evaluation that 31 seconds of uptime bring due already
    // sees 22:15.
    tavrin_host::clock_advance_uptime(31);
    EXPECT_TRUE(system_led_becomes(true)) << daemon.output();
    // Five minutes past the end of the window, the next evaluation has to release the LED.
    clock_at(23, 5);
    tavrin_host::clock_advance_uptime(31);
    EXPECT_TRUE(system_led_becomes(false)) << daemon.output();
}

} // namespace
