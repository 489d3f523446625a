// The schedule at work: evaluations after a write and every 30 s of uptime,
// the console lines, the unset clock, and a window across midnight.
#include <cstring>

#include "control.h"
#include "led_fixture.h"
#include "led_state.h"
#include "main_loop.h"
#include "persistence.h"
#include "router_view.h"
#include "tavrin_host.h"
#include "tavrin_host_leds.h"

namespace {

// What happens once a case's starting state is set up: a tick with the clock left alone, unset or
// moved into the window, or a write.
enum class Then { Tick,
                  UnsetClockThenTick,
                  IntoWindowThenTick,
                  DisableByWrite,
                  OtherChangeByWrite };

struct EvalCase {
    const char *what;
    bool dark_before;
    Then then;
    std::vector<LedCall> calls;
    const char *line; // the console line's start; "" = nothing printed
    bool dark_after;
};

TEST_F(LedModule, EvaluationDarkensAndReleasesAsTheClockAndSwitchSay)
{
    // An evaluation by tick ends with the wired-port calls; one by a write does not. So a tick
    // that changes nothing still gives wired_calls(false), and a write that changes nothing gives
    // no calls.
    const EvalCase cases[] = {
        {"unset clock releases dark LEDs", true, Then::UnsetClockThenTick,
         release_calls() + wired_calls(false), " normal all led, nowtime:", false},
        {"switched off while dark releases them", true, Then::DisableByWrite, release_calls(),
         " disable led control, normal all led!\n", false},
        {"switched off while lit says nothing", false, Then::DisableByWrite, {}, "", false},
        {"a change that leaves them lit says nothing", false, Then::OtherChangeByWrite, {}, "", false},
        {"entering a window darkens them", false, Then::IntoWindowThenTick,
         darken_calls() + wired_calls(false), " close all led, nowtime:23:30:", true},
        {"staying inside keeps them dark quietly", true, Then::Tick, wired_calls(false), "", true},
        {"unset clock keeps lit LEDs lit", false, Then::UnsetClockThenTick, wired_calls(false), "", false},
    };
    for (const EvalCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the fixture back to its starting state for each case, since one test runs all
        // seven.
        SetUp();
        // 18 December 2026 is a Friday: 23:30 lies inside entry 4's 23:00 to 07:00 and 12:30
        // outside. The write evaluates at once, so the starting state is reached without a tick.
        at(2026, 12, 18, c.dark_before ? 23 : 12, 30);
        ASSERT_EQ(write(with_window(4, window(1, FRI, 23, 0, 7, 0))), 0);
        ASSERT_EQ(led_state.cfg.leds_off, c.dark_before ? 1 : 0);
        ASSERT_EQ(c.dark_before ? all_dark() : all_lit(), true);
        clear();
        led_ctrl_cfg record = read();
        switch (c.then) {
        case Then::Tick:
            step();
            break;
        case Then::UnsetClockThenTick:
            tavrin_host::clock_unset();
            step();
            break;
        case Then::IntoWindowThenTick:
            at(2026, 12, 18, 23, 30);
            step();
            break;
        case Then::DisableByWrite:
            record.enable = 0;
            record.timers[4].window.flags = 0; // else the entry turns it on again
            ASSERT_EQ(write(record), 0);
            break;
        case Then::OtherChangeByWrite:
            record.action = 5;
            ASSERT_EQ(write(record), 0);
            break;
        }
        EXPECT_EQ(led_calls(), c.calls);
        const std::string out = printed();
        if (*c.line == '\0') {
            EXPECT_EQ(out, "");
        } else {
            // rfind from position 0 can match at the start alone, which leaves the rest of the
            // printed time open.
            EXPECT_EQ(out.rfind(c.line, 0), 0u) << out;
            EXPECT_EQ(out.find('\n'), out.size() - 1) << out; // one whole line
        }
        EXPECT_EQ(led_state.cfg.leds_off, c.dark_after ? 1 : 0);
        EXPECT_TRUE(c.dark_after ? all_dark() : all_lit());
    }
}

TEST_F(LedModule, AWindowAcrossMidnightHoldsFromItsDayIntoTheNext)
{
    ASSERT_EQ(write(with_window(0, window(1, FRI, 23, 0, 7, 0))), 0);
    // The moments run forward and each builds on the state before it, so a line is printed at a
    // change and not while the state holds: 0:00 on the 19th is still dark and prints nothing. The
    // 18th and 25th are Fridays. Hours and minutes print without padding, as in 7:0.
    const struct {
        int day, hour, minute;
        bool dark;
        const char *line;
    } moments[] = {
        {18, 22, 59, false, ""},                            // Friday, before
        {18, 23, 0, true, " close all led, nowtime:23:0:"}, // Friday, from the start
        {19, 0, 0, true, ""},                               // Saturday after midnight
        {19, 6, 59, true, ""},
        {19, 7, 0, false, " normal all led, nowtime:7:0:"}, // up to, not including, the end
        {19, 23, 30, false, ""},                            // Saturday's own night is not masked
        {20, 3, 0, false, ""},
        {25, 3, 0, false, ""},                                // Friday morning: Thursday's night
        {25, 23, 10, true, " close all led, nowtime:23:10:"}, // a week later
    };
    for (const auto &m : moments) {
        SCOPED_TRACE(testing::Message() << "December " << m.day << " " << m.hour << ":" << m.minute);
        at(2026, 12, m.day, m.hour, m.minute);
        clear();
        step();
        EXPECT_EQ(led_state.cfg.leds_off, m.dark ? 1 : 0);
        EXPECT_EQ(tavrin_host::led_dark(0), m.dark);
        const std::string out = printed();
        if (*m.line == '\0')
            EXPECT_EQ(out, "");
        else
            EXPECT_EQ(out.rfind(m.line, 0), 0u) << out;
    }
}

TEST_F(LedModule, OnlyEnabledEntriesCountAndTheFirstActiveOneIsEnough)
{
    at(2026, 12, 18, 23, 30);
    led_ctrl_cfg record = with_window(0, window(0, FRI, 23, 0, 7, 0)); // would match, disabled
    record.timers[1].window = window(1, MON, 23, 0, 7, 0);             // enabled, not today
    ASSERT_EQ(write(record), 0);
    // Entry 1 is enabled, which turns the schedule on, yet no enabled entry covers Friday 23:30,
    // so the LEDs stay lit.
    EXPECT_EQ(led_state.cfg.enable, 1);
    EXPECT_EQ(led_state.cfg.leds_off, 0);
    record = read();
    // Entry 5, 20:00 to 23:59 on Friday and Saturday, covers 23:30 by itself; the entries before
    // it that do not match must not end the search.
    record.timers[5].window = window(1, FRI | SAT, 20, 0, 23, 59);
    clear();
    ASSERT_EQ(write(record), 0);
    EXPECT_EQ(led_calls(), darken_calls());
}

TEST_F(LedModule, TheStepRunsEveryThirtySecondsOfUptimeAcrossTheWrap)
{
    // Unsigned subtraction carries the interval across the wrap: 0xFFFFFFF0 is 16 short of 2^32,
    // so a now of 13 makes 29 seconds and 14 makes 30.
    const struct {
        uint32_t last, now;
        bool runs;
    } cases[] = {
        {0, 29, false},
        {0, 30, true},
        {1000, 1029, false},
        {1000, 1100, true},
        {0xFFFFFFF0u, 13, false},
        {0xFFFFFFF0u, 14, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.last << " -> " << c.now);
        led_state.eval_at = c.last;
        uptime_now = c.now;
        led_state.cfg.close_wired = 1;
        clear();
        EXPECT_EQ(control_entry(CTRL_TICK, nullptr, 0, 0), 0);
        // eval_at takes the current uptime, not last + 30: 1000 becomes 1100. A tick that is not
        // due must leave it alone, or ticks one second apart would never add up to 30.
        EXPECT_EQ(led_state.eval_at, c.runs ? c.now : c.last);
        // The wired-port setting is told again with each evaluation.
        EXPECT_EQ(led_calls(), c.runs ? wired_calls(true) : std::vector<LedCall>{});
    }
}

TEST_F(LedModule, TheFirstEvaluationAfterStartWaitsForThirtySecondsOfUptime)
{
    // A stored schedule that covers now: nothing happens at start, the first
    // tick at uptime 30 darkens.
    at(2026, 12, 18, 23, 30);
    // Placed in the record directly, since a write would evaluate at once and darken the LEDs
    // before the start.
    led_state.cfg.enable = 1;
    led_state.cfg.timers[0].window = window(1, FRI, 23, 0, 7, 0);
    EXPECT_EQ(control_entry(CTRL_START, nullptr, 0, 0), 0);
    for (uint32_t t : {1u, 2u, 29u}) {
        uptime_now = t;
        control_entry(CTRL_TICK, nullptr, 0, 0);
    }
    EXPECT_TRUE(led_calls().empty());
    // The ticks up to 29 fall short of the interval; this one darkens the LEDs, and changed_at
    // takes its uptime.
    uptime_now = 30;
    control_entry(CTRL_TICK, nullptr, 0, 0);
    EXPECT_EQ(led_calls(), darken_calls() + wired_calls(false));
    EXPECT_EQ(led_state.cfg.changed_at, 30u);
}

} // namespace
