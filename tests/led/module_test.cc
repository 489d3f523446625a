// The LED module's record and commands: defaults, normalisation, what a
// write changes, the wired-port commands and the answers to other types.
#include <cstring>

#include "control.h"
#include "led_fixture.h"
#include "led_module.h"
#include "led_state.h"
#include "main_loop.h"
#include "orvane/orvane_rules.h"
#include "persistence.h"
#include "tavrin_fake.h"
#include "tavrin_host_leds.h"
#include "tavrin_led.h"

namespace {

// Sends commands to the LED module, through the daemon's control entry or straight to its handler,
// and judges them by the record in led_state.cfg, the LED calls the double saw, the console output
// and config_dirty, which goes up by one for a change. The fixture's clear() drops what setup
// steps caused, so a comparison covers one step. Defaults are compared as whole entries, byte for
// byte: a disabled 23:00 to 07:00 window without weekdays and with slot -1. The C layout check at
// the end needs no module.
void expect_default_entries(const led_ctrl_cfg &r)
{
    for (int i = 0; i < LED_TIMER_COUNT; ++i) {
        led_timer_entry expected{};
        expected.window = window(0, 0, 23, 0, 7, 0);
        expected.slot = -1;
        EXPECT_EQ(std::memcmp(&r.timers[i], &expected, sizeof expected), 0) << "entry " << i;
    }
}

TEST_F(LedModule, InitZeroesTheRecordAndSetsDefaultsWhichReleaseAllLeds)
{
    // Garbage in every byte makes a field that init forgets stand out, the legacy window included.
    std::memset(&led_state.cfg, 0xAB, sizeof led_state.cfg);
    uptime_now = 4321;
    EXPECT_EQ(led_ctrl_handler(CTRL_INIT, nullptr, 0, 0), 0);
    EXPECT_EQ(led_state.cfg.enable, 0);
    EXPECT_EQ(led_state.cfg.leds_off, 0);
    EXPECT_EQ(led_state.cfg.action, 2);
    EXPECT_EQ(led_state.cfg.close_wired, 0);
    EXPECT_EQ(led_state.cfg.changed_at, 4321u); // the release stamps it
    const time_union zero{};
    EXPECT_EQ(std::memcmp(&led_state.cfg.legacy_timer, &zero, sizeof zero), 0);
    expect_default_entries(led_state.cfg);
    EXPECT_EQ(led_calls(), release_calls());
}

TEST_F(LedModule, DefaultsOnRequestKeepTheLegacyWindow)
{
    // Window, wired setting and action are all moved away from their defaults first, so that each
    // check below proves a reset and not a value that was never changed.
    led_ctrl_cfg record = with_window(2, window(1, FRI, 23, 0, 7, 0));
    record.close_wired = 1;
    record.action = 7;
    ASSERT_EQ(write(record), 0);
    // Set straight in the state after the write. Init zeroes this window, while a request for
    // defaults must leave it as it is.
    led_state.cfg.legacy_timer = window(1, MON, 1, 2, 3, 4);
    clear();
    EXPECT_EQ(control_entry(CTRL_DEFAULTS, nullptr, 0, 0), 0);
    EXPECT_EQ(led_state.cfg.enable, 0);
    EXPECT_EQ(led_state.cfg.action, 2);
    EXPECT_EQ(led_state.cfg.close_wired, 0);
    expect_default_entries(led_state.cfg);
    EXPECT_EQ(led_state.cfg.legacy_timer.start_hour, 1);
    EXPECT_EQ(led_state.cfg.legacy_timer.week_mask, MON);
    EXPECT_EQ(led_calls(), release_calls());
}

// One entry as a client writes it, the others all zero.
struct NormaliseCase {
    const char *what;
    int entry;
    time_union sent;
    int32_t enable_sent;
    // The entry's own index if its window has weekdays, otherwise -1.
    int32_t slot;           // read back
    time_union window_back; // read back
    // 1 if the client sent 1 or if an entry is enabled; a disabled entry does not clear it.
    int32_t enable_back;
};

TEST_F(LedModule, NormalisationOfWrittenEntries)
{
    // An entry without weekdays loses its times but keeps its flags: 01:00 to 02:00 with flags 1
    // comes back as 23:00 to 07:00, flags still 1, slot -1, and the schedule is on. With TUE and
    // FRI, entry 3 keeps its window and gets slot 3.
    const NormaliseCase cases[] = {
        {"no weekdays: the night window, no slot", 0, window(0, 0, 10, 15, 11, 45), 0, -1,
         window(0, 0, 23, 0, 7, 0), 0},
        {"weekdays: its own slot, its window", 3, window(0, TUE | FRI, 22, 0, 6, 0), 0, 3,
         window(0, TUE | FRI, 22, 0, 6, 0), 0},
        {"enabled entry turns the control on", 2, window(1, SUN, 1, 0, 2, 0), 0, 2,
         window(1, SUN, 1, 0, 2, 0), 1},
        {"enabled entry without weekdays also turns it on", 5, window(1, 0, 1, 0, 2, 0), 0, -1,
         window(1, 0, 23, 0, 7, 0), 1},
        {"disabled entries never turn it off", 4, window(0, 0x7f, 1, 0, 2, 0), 1, 4,
         window(0, 0x7f, 1, 0, 2, 0), 1},
    };
    for (const NormaliseCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A write replaces all entries, so the cases need no reset between them: the entry used by
        // the last case is sent as zeroes and falls back to the default.
        led_ctrl_cfg record{};
        record.enable = c.enable_sent;
        record.action = 2;
        record.timers[c.entry].window = c.sent;
        ASSERT_EQ(write(record), 0);
        const led_ctrl_cfg back = read();
        EXPECT_EQ(back.enable, c.enable_back);
        for (int i = 0; i < LED_TIMER_COUNT; ++i) {
            const bool mine = i == c.entry;
            EXPECT_EQ(back.timers[i].slot, mine ? c.slot : -1) << "entry " << i;
            const time_union expected = mine ? c.window_back : window(0, 0, 23, 0, 7, 0);
            EXPECT_EQ(std::memcmp(&back.timers[i].window, &expected, sizeof expected), 0) << "entry " << i;
        }
    }
}

TEST_F(LedModule, WritingTheSameRecordChangesNothing)
{
    // Friday 23:30 lies inside the window written next, so that write darkens the LEDs at once and
    // the record is in its dark state when it is sent again.
    at(2026, 12, 18, 23, 30);
    ASSERT_EQ(write(with_window(1, window(1, FRI, 23, 0, 7, 0))), 0);
    ASSERT_EQ(led_state.cfg.leds_off, 1);
    const led_ctrl_cfg before = read();
    config_dirty = 0;
    // Time moves on, so a fresh stamp in changed_at would make the final comparison fail.
    uptime_now += 500;
    clear();

    // The record sent is the one read back, already normalised. Normalising it a second time has
    // to give the same bytes, or this would count as a change.
    EXPECT_EQ(write(before), 0);
    EXPECT_TRUE(led_calls().empty());
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(config_dirty, 0);
    const led_ctrl_cfg after = read();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0); // changed_at too
}

TEST_F(LedModule, AWriteTakesTheClientsStateFieldsAndEvaluatesAtOnce)
{
    // The client claims the LEDs are dark and stamps its own time: the
    // module believes it, finds no window at noon and releases them.
    led_ctrl_cfg record = with_window(0, window(1, FRI, 23, 0, 7, 0));
    record.leds_off = 1;
    record.changed_at = 77;
    uptime_now = 2000;
    ASSERT_EQ(write(record), 0);
    EXPECT_EQ(led_calls(), release_calls());
    // A search allowed only at position 0 tests how the text starts. The seconds are left out
    // because they depend on when the tick runs.
    EXPECT_EQ(printed().rfind(" normal all led, nowtime:12:0:", 0), 0u) << printed();
    EXPECT_EQ(led_state.cfg.leds_off, 0);
    // The release stamps the uptime over the client's 77.
    EXPECT_EQ(led_state.cfg.changed_at, 2000u);
    // The client's record and the release it led to count as one change.
    EXPECT_EQ(config_dirty, 1);
}

TEST_F(LedModule, WiredPortCommandsDarkenAndLightTheWiredLeds)
{
    // Starts at a value that is neither answer, so the command has to write it.
    int32_t lit = -1;
    ASSERT_EQ(control_entry(LED_CMD_WIRED_GET, &lit, 0, 0), 0);
    EXPECT_EQ(lit, 1);

    // The value itself travels: zero darkens.
    EXPECT_EQ(control_entry(LED_CMD_WIRED_SET, nullptr, 0, 0), 0);
    EXPECT_EQ(led_calls(), wired_calls(true));
    EXPECT_EQ(led_state.cfg.close_wired, 1);
    EXPECT_EQ(config_dirty, 1);
    ASSERT_EQ(control_entry(LED_CMD_WIRED_GET, &lit, 0, 0), 0);
    EXPECT_EQ(lit, 0);
    for (int n : {0, 1, 2, 3, 4}) {
        // Exactly one holder per LED, the wired group 9, so a single release lights it again.
        ASSERT_EQ(tavrin_host::led_darkened_by(n).size(), 1u) << n;
        EXPECT_EQ(tavrin_host::led_darkened_by(n)[0].group, 9);
    }
    EXPECT_FALSE(tavrin_host::led_dark(5));

    clear();
    EXPECT_EQ(control_entry(LED_CMD_WIRED_SET, nullptr, 0, 0), 0); // again: told again, no change
    // The platform is told even when the setting stays the same, but config_dirty does not move,
    // so nothing new needs saving.
    EXPECT_EQ(led_calls(), wired_calls(true));
    EXPECT_EQ(config_dirty, 1);

    clear();
    // The pointer is the number itself and is not read through. With 5 instead of 1 the test shows
    // that a nonzero value other than 1 also lights the ports. The record stores the opposite
    // sense: close_wired is 0 when they are lit.
    EXPECT_EQ(control_entry(LED_CMD_WIRED_SET, reinterpret_cast<void *>(5), 0, 0), 0);
    EXPECT_EQ(led_calls(), wired_calls(false));
    EXPECT_EQ(led_state.cfg.close_wired, 0);
    EXPECT_EQ(config_dirty, 2);
    ASSERT_EQ(control_entry(LED_CMD_WIRED_GET, &lit, 0, 0), 0);
    EXPECT_EQ(lit, 1);
    for (int n : {0, 1, 2, 3, 4})
        EXPECT_FALSE(tavrin_host::led_dark(n)) << n;
}

TEST_F(LedModule, StopReleasesOnlyLedsItHoldsDarkUnderAnEnabledSchedule)
{
    const struct {
        int32_t enable, leds_off;
        bool releases;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "enable " << c.enable << " leds_off " << c.leds_off);
        // The fields are set straight in the state, since a write would evaluate the schedule and
        // could change leds_off before the stop.
        led_state.cfg.enable = c.enable;
        led_state.cfg.leds_off = c.leds_off;
        led_state.cfg.close_wired = 1;
        clear();
        EXPECT_EQ(control_entry(CTRL_STOP, nullptr, 0, 0), 0);
        EXPECT_EQ(led_calls(), c.releases ? release_calls() : std::vector<LedCall>{});
        // Where nothing is released, leds_off keeps its value, even the 1 under a disabled
        // schedule.
        EXPECT_EQ(led_state.cfg.leds_off, c.releases ? 0 : c.leds_off);
        EXPECT_EQ(led_state.cfg.close_wired, 1); // the wired ports stay as set
    }
}

TEST_F(LedModule, RefusesNullDataAndAnswersOtherTypesWithMinusOne)
{
    EXPECT_EQ(control_entry(LED_CMD_SET, nullptr, 0, 0), -1);
    EXPECT_EQ(control_entry(LED_CMD_GET, nullptr, 0, 0), -1);
    EXPECT_EQ(control_entry(LED_CMD_WIRED_GET, nullptr, 0, 0), -1);
    EXPECT_EQ(led_ctrl_handler(CTRL_SCHEMA, nullptr, 0, 0), -1);
    // Valid data is passed, so -1 answers the type and not a missing pointer.
    for (uint32_t type : {4u, 6u, 10u, LED_CMD_UNLISTED, 511u, 65545u})
        EXPECT_EQ(led_ctrl_handler(type, &led_state.cfg, 0, 0), -1) << type;
    // These two types are answered with 0 even without data.
    for (uint32_t type : {1u, 7u})
        EXPECT_EQ(led_ctrl_handler(type, nullptr, 0, 0), 0) << type;

    uint8_t message[16] = {3, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_EQ(module_by_id(ORVANE_MODULE_LED)->event, nullptr) << "events do not concern the module";
    EXPECT_EQ(event_dispatch(message), 0);
    EXPECT_TRUE(led_calls().empty());
    EXPECT_EQ(config_dirty, 0);
}

TEST_F(LedModule, EachStepFillsAFreshSetAndAppliesExactlyWhatItAdded)
{
    at(2026, 12, 18, 23, 30);
    ASSERT_EQ(write(with_window(0, window(1, FRI, 23, 0, 7, 0))), 0);
    // The null pointer is the value 0, which darkens the wired ports and gives the second set.
    control_entry(LED_CMD_WIRED_SET, nullptr, 0, 0);
    std::vector<led_set> seen_by_add, applied;
    for (const tavrin_fake::fake_call &c : tavrin_fake::calls()) {
        led_set s;
        // Calls whose data is not the size of a set carry something else and are passed over.
        if (c.data.size() != sizeof s)
            continue;
        std::memcpy(&s, c.data.data(), sizeof s);
        if (c.name == "led_add_set")
            seen_by_add.push_back(s);
        else if (c.name == "zel_set_led")
            applied.push_back(s);
    }
    // One add for the schedule's darken step and five for the wired ports.
    ASSERT_EQ(seen_by_add.size(), 6u);
    const led_set zero{};
    EXPECT_EQ(std::memcmp(&seen_by_add[0], &zero, sizeof zero), 0); // the darken step's set
    // If the wired step went on with the first set, the earlier item would still be in it here and
    // LED 10 would be applied twice.
    EXPECT_EQ(std::memcmp(&seen_by_add[1], &zero, sizeof zero), 0); // the wired step's set
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].count, 1u);
    EXPECT_EQ(applied[0].items[0].led, 10);
    EXPECT_EQ(applied[0].items[0].value, 2);
    EXPECT_EQ(applied[0].items[0].group, 10);
    ASSERT_EQ(applied[1].count, 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        // The wired LEDs are added in the order 4, 0, 1, 2, 3. Index 0 is handled apart because i
        // is unsigned and i - 1 would wrap.
        EXPECT_EQ(applied[1].items[i].led, (i == 0 ? 4 : i - 1));
        EXPECT_EQ(applied[1].items[i].group, 9);
    }
}

} // namespace

// Declared outside the unnamed namespace and with C linkage, so that the name resolves to the
// function compiled as C.
extern "C" size_t c_size_of_led_ctrl_cfg(size_t *timers, size_t *entry);

namespace {

TEST(LedRecord, HasOneLayoutInCAndCpp)
{
    size_t timers = 0, entry = 0;
    // The left side was worked out by the C compiler and the right side by the C++ one, so a
    // difference in padding or field size between the languages fails here.
    EXPECT_EQ(c_size_of_led_ctrl_cfg(&timers, &entry), sizeof(led_ctrl_cfg));
    EXPECT_EQ(timers, offsetof(led_ctrl_cfg, timers));
    EXPECT_EQ(entry, sizeof(led_timer_entry));
}

} // namespace
