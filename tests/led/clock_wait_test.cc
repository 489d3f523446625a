// Simulated time that waits for the daemon: the LED sequence of docs/leds.md
// run with the tools as a person runs it, twenty times in a row, lights the
// LEDs at 07:00 every time, because `tavrin clock` returns only once the
// daemon has run a tick at the new time. A held wall clock runs on from
// where it stood.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "live.h"
#include "orvane/led_ctrl_cfg.h"
#include "tavrin_host.h"
#include "tavrin_host_leds.h"

namespace {

live::Outcome tavrin(const std::vector<std::string> &args) { return live::run_built("tools/tavrin/tavrin", args); }

// The record docs/leds.md writes: entry 0 Friday 23:00-07:00, the rest empty.
std::string friday_night_record()
{
    led_ctrl_cfg r;
    std::memset(&r, 0, sizeof r);
    r.action = 2;
    for (led_timer_entry &t : r.timers)
        t.slot = LED_SLOT_NONE;
    const uint8_t window[6] = {1, 0x20, 23, 0, 7, 0};
    std::memcpy(&r.timers[0].window, window, sizeof window);
    std::string hex = "hex:";
    for (size_t i = 0; i < sizeof r; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", reinterpret_cast<const uint8_t *>(&r)[i]);
        hex += pair;
    }
    return hex;
}

bool every_led_lit()
{
    for (const tavrin_host::led_view &led : tavrin_host::leds())
        if (tavrin_host::led_dark(led.number))
            return false;
    return true;
}

class ClockThatWaits : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin_host::router_reset();
        unlink("/app/app_config/orvane/config");
        daemon = live::start_daemon();
        ASSERT_TRUE(live::running(daemon)) << daemon.output();
    }
    void TearDown() override { live::stop(daemon); }

    live::Process daemon;
};

TEST_F(ClockThatWaits, TheLedSequenceLightsAtSevenEveryTime)
{
    const std::string record = friday_night_record();
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(tavrin({"clock", "set", "2026-12-18 23:30"}).status, 0);
        ASSERT_EQ(tavrin({"ipc", "256", record}).status, 0);
        live::Outcome leds = tavrin({"leds"});
        EXPECT_TRUE(leds.has("5  system     dark held by all LEDs")) << leds.out;

        live::Outcome r = tavrin({"clock", "set", "2026-12-19 07:00"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(r.has("daemon ticked at this time\n")) << r.out;
        r = tavrin({"clock", "uptime", "30"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(r.has("daemon ticked at this time\n")) << r.out;
        // Read at once, in this process and through the tool.
        EXPECT_TRUE(every_led_lit());
        leds = tavrin({"leds"});
        EXPECT_TRUE(leds.has("0  lan1       lit\n")) << leds.out;
        EXPECT_FALSE(leds.has("dark")) << leds.out;
    }
}

TEST_F(ClockThatWaits, AHeldClockRunsOnFromWhereItStood)
{
    ASSERT_EQ(tavrin({"clock", "set", "2026-12-19 10:00"}).status, 0);
    live::Outcome r = tavrin({"clock", "hold"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("wall   held")) << r.out;
    const time_t held = time(nullptr);
    // While held, uptime moves but the daemon has no tick to run: it says so.
    r = tavrin({"clock", "uptime", "30"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("daemon waits: it ticks when the wall clock's second changes, and the wall clock is held"))
        << r.out;
    live::sleep_ms(2100);
    EXPECT_EQ(time(nullptr), held);
    r = tavrin({"clock", "run"});
    EXPECT_TRUE(r.has("wall   running")) << r.out;
    const time_t resumed = time(nullptr);
    EXPECT_GE(resumed, held);
    EXPECT_LE(resumed, held + 1) << "the wall clock made up for the time it was held";
}

TEST(ClockWithoutDaemon, MovesTheClocksAndSaysThatNothingActs)
{
    tavrin_host::router_reset();
    const live::Outcome r = live::run_built("tools/tavrin/tavrin", {"clock", "set", "2026-12-19 07:00"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("local  2026-12-19 07:00:")) << r.out;
    EXPECT_TRUE(r.has("tavrin clock: no system runs (")) << r.out;
    EXPECT_TRUE(r.has("): the clocks moved, and nothing acts on them now\n")) << r.out;
}

} // namespace
