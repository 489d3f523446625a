// The LED functions of libassist against the daemon's real LED module,
// reached in-process through the daemon's control entry: the daemon takes
// the record, acts on it at once, and reads it back normalised.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assist.h"
#include "control.h"
#include "orvane/led_ctrl_cfg.h"
#include "local_clock.h"
#include "switch_items.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"
#include "tavrin_host_leds.h"

namespace {

using switches_test::clock_at;
using switches_test::item;
using switches_test::Items;
using switches_test::texts_of;
using Texts = std::vector<std::string>;

// Connects libassist to the daemon's control entry inside the test process, so a library call runs
// the daemon's LED code directly. A set has taken effect when it returns, which lets the tests
// check the LEDs at once without polling. Reading back goes the same way and shows the record as
// the daemon normalised it. The fixture fakes the clock, and moving it decides whether a
// schedule's window is open.
bool all_dark()
{
    for (const tavrin_host::led_view &led : tavrin_host::leds())
        if (!tavrin_host::led_dark(led.number))
            return false;
    return true;
}

// Not the opposite of all_dark: with some LEDs dark and others lit, both return false.
bool none_dark()
{
    for (const tavrin_host::led_view &led : tavrin_host::leds())
        if (tavrin_host::led_dark(led.number))
            return false;
    return true;
}

class LedThroughDaemon : public testing::Test {
protected:
    // The fakes are reset first, since a reset after the route was added could drop it. The daemon
    // is initialised before any request can reach it.
    void SetUp() override
    {
        tavrin_fake::reset();
        clock_at(12, 0);
        ASSERT_EQ(control_entry(CTRL_INIT, nullptr, 0, 0), 0);
        tavrin_fake::route("/tmp/.orvane.ipc", [](uint32_t command, ipc_arg *args) {
            // The first argument is a buffer address, usable as it stands because both sides share
            // one process. The other two are passed on as plain integers.
            return control_entry(command, reinterpret_cast<void *>(static_cast<uintptr_t>(args[0].value)),
                                 static_cast<int32_t>(args[1].value), static_cast<int32_t>(args[2].value));
        });
        std::memset(conf.get(), 0, sizeof *conf);
    }

    int set(const char *mode, const Items &items = {}) { return switches_test::set_led(*conf, mode, items); }

    // Reads into a fresh zeroed record rather than conf, so points left over from a set cannot
    // pass for the daemon's answer.
    Texts read_back(std::string *mode)
    {
        auto out = std::make_unique<ass_switch_conf>();
        std::memset(out.get(), 0, sizeof *out);
        EXPECT_EQ(get_ass_led_timer(out.get()), 0);
        *mode = out->led_mode;
        return texts_of(out->led_timer, out->led_timer_num);
    }

    std::unique_ptr<ass_switch_conf> conf = std::make_unique<ass_switch_conf>();
};

TEST_F(LedThroughDaemon, OffDarkensAtOnceAndReadsBackAsTimerWithFourteenPoints)
{
    ASSERT_TRUE(none_dark());
    ASSERT_EQ(set("OFF"), 0);
    EXPECT_TRUE(all_dark());
    std::string mode;
    // "OFF" is stored as a window from 00:00 to 23:59 on all seven days, two points a day. The
    // stored window is also why the mode reads back as "TIMER".
    EXPECT_EQ(read_back(&mode), (Texts{"7 00:00 0", "7 23:59 1", "1 00:00 0", "1 23:59 1", "2 00:00 0",
                                       "2 23:59 1", "3 00:00 0", "3 23:59 1", "4 00:00 0", "4 23:59 1",
                                       "5 00:00 0", "5 23:59 1", "6 00:00 0", "6 23:59 1"}));
    EXPECT_EQ(mode, "TIMER");
}

TEST_F(LedThroughDaemon, ScheduleActsOnlyInsideItsWindow)
{
    const Items wednesday_night = {item("3", "23:00", "0"), item("3", "01:00", "1")};
    ASSERT_EQ(set("TIMER", wednesday_night), 0);
    EXPECT_TRUE(none_dark()) << "12:00 lies outside the window";

    clock_at(23, 30);
    // Sends the same schedule again because moving the clock alone does not make the daemon look;
    // a set does.
    ASSERT_EQ(set("TIMER", wednesday_night), 0);
    EXPECT_TRUE(all_dark());
    std::string mode;
    EXPECT_EQ(read_back(&mode), (Texts{"3 23:00 0", "3 01:00 1"}));
    EXPECT_EQ(mode, "TIMER");

    // No points: no window, and the daemon lets the LEDs light again.
    ASSERT_EQ(set("TIMER"), 0);
    EXPECT_TRUE(none_dark());
    EXPECT_EQ(read_back(&mode), Texts{});
    // With no window stored and the LEDs not held dark, the mode is reported as "ON".
    EXPECT_EQ(mode, "ON");
}

TEST_F(LedThroughDaemon, OnReleasesAndTheOtherFieldsSurvive)
{
    // Puts a second, independent hold on the wired-port LEDs, which releasing the schedule must
    // not remove.
    ASSERT_EQ(control_entry(LED_CMD_WIRED_SET, nullptr, 0, 0), 0); // wired-port LEDs dark
    ASSERT_EQ(set("OFF"), 0);
    ASSERT_TRUE(all_dark());
    ASSERT_EQ(set("ON"), 0);
    // The schedule's hold is gone; the wired ports stay dark by their own.
    for (const tavrin_host::led_view &led : tavrin_host::leds()) {
        const auto holds = tavrin_host::led_darkened_by(led.number);
        // LEDs 1 to 4 are the wired ports; they keep exactly one hold, the one from group 9.
        if (led.number <= 4) {
            ASSERT_EQ(holds.size(), 1u) << led.name;
            EXPECT_EQ(holds[0].group, 9) << led.name;
        } else {
            EXPECT_TRUE(holds.empty()) << led.name;
        }
    }
    // Starts at -1 so that a read which writes nothing is not mistaken for the expected 0.
    int32_t lit = -1;
    ASSERT_EQ(control_entry(LED_CMD_WIRED_GET, &lit, 0, 0), 0);
    EXPECT_EQ(lit, 0) << "the wired-port setting went back as read";
    std::string mode;
    EXPECT_EQ(read_back(&mode), Texts{});
    EXPECT_EQ(mode, "ON");
}

} // namespace
