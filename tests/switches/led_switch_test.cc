// The LED mode and schedule against a stand-in for the daemon's LED record
// service: what a write changes in the record it read, the codes of each
// failure, and how a read reports the mode.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assist.h"
#include "orvane/led_ctrl_cfg.h"
#include "switch_items.h"
#include "tavrin_fake.h"

namespace {

using switches_test::item;
using switches_test::Items;
using switches_test::texts_of;
using Texts = std::vector<std::string>;

// Checks the LED functions of libassist against a small in-memory service that answers the get and
// set commands for one record. A write by the library reads the whole record, replaces its
// schedule entries and sends it all back, so the tests compare the stored bytes before and after.
// The service can be told to fail either command, which separates the library's error codes. Each
// test starts with a record full of recognisable values and an empty request log.
constexpr const char *kDaemon = "/tmp/.orvane.ipc";

// Keeps one record as it is written; no normalisation, so the test sees
// exactly what the library sent.
struct RecordService {
    led_ctrl_cfg record{};
    // Any value but zero is returned in place of an answer, and the caller's buffer stays
    // untouched.
    int fail_get = 0;
    int fail_set = 0;
    // Counts only writes that were stored; a refused one does not add to it.
    int sets = 0;
    int handle(uint32_t command, ipc_arg *args)
    {
        // Accepts nothing but a buffer of exactly the record's size, so a library call with the
        // wrong layout fails instead of being half copied.
        if (args[0].kind != IPC_KIND_BUFFER || args[0].length != sizeof record)
            return -100;
        void *data = reinterpret_cast<void *>(static_cast<uintptr_t>(args[0].value));
        switch (command) {
        case LED_CMD_GET:
            if (fail_get)
                return fail_get;
            std::memcpy(data, &record, sizeof record);
            return 0;
        case LED_CMD_SET:
            if (fail_set)
                return fail_set;
            ++sets;
            std::memcpy(&record, data, sizeof record);
            return 0;
        default:
            return -101;
        }
    }
};

// A record with every field that the library must keep set to something.
led_ctrl_cfg busy_record()
{
    led_ctrl_cfg r;
    // Fills every byte, padding and schedule entries included, so a byte the library changes or
    // forgets to clear shows up in a memcmp.
    std::memset(&r, 0x3c, sizeof r);
    r.enable = 1;
    r.leds_off = 0;
    r.action = 7;
    r.changed_at = 12345;
    r.close_wired = 1;
    return r;
}

class LedSwitch : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        service.record = busy_record();
        // The route refers to this fixture's service, so a test can change the record or the
        // failures between calls.
        tavrin_fake::route(kDaemon, [this](uint32_t c, ipc_arg *a) { return service.handle(c, a); });
        std::memset(conf.get(), 0, sizeof *conf);
    }

    int set(const char *mode, const Items &items = {}) { return switches_test::set_led(*conf, mode, items); }

    // Counts the requests logged since the last reset or clear_calls, including those that failed.
    int requests() const { return static_cast<int>(tavrin_fake::calls_named("qv_ipc").size()); }

    // Everything but the schedule entries went back as read.
    void expect_rest_kept(const led_ctrl_cfg &before)
    {
        const led_ctrl_cfg &after = service.record;
        // Compares only the bytes ahead of the schedule entries; the tests check the entries
        // themselves.
        EXPECT_EQ(std::memcmp(&after, &before, offsetof(led_ctrl_cfg, timers)), 0);
    }

    RecordService service;
    std::unique_ptr<ass_switch_conf> conf = std::make_unique<ass_switch_conf>();
};

// A cleared entry is all zeros except its slot, which must say LED_SLOT_NONE. Comparing whole
// entries covers the reserved bytes too.
void expect_cleared(const led_timer_entry &e, int i)
{
    led_timer_entry zero{};
    zero.slot = LED_SLOT_NONE;
    EXPECT_EQ(std::memcmp(&e, &zero, sizeof e), 0) << "entry " << i;
}

TEST_F(LedSwitch, OnClearsEveryScheduleEntry)
{
    const led_ctrl_cfg before = service.record;
    ASSERT_EQ(set("ON"), 0);
    EXPECT_EQ(service.sets, 1);
    expect_rest_kept(before);
    for (int i = 0; i < LED_TIMER_COUNT; ++i)
        expect_cleared(service.record.timers[i], i);
}

TEST_F(LedSwitch, OffStoresOneWindowOverTheWholeWeek)
{
    const led_ctrl_cfg before = service.record;
    // Points given with "OFF" are not looked at.
    ASSERT_EQ(set("OFF", {item("9", "x", "5")}), 0);
    expect_rest_kept(before);
    const time_union &w = service.record.timers[0].window;
    EXPECT_EQ(w.flags, 1);
    // Seven bits set, one for each day of the week.
    EXPECT_EQ(w.week_mask, 0x7f);
    EXPECT_EQ(w.start_hour, 0);
    EXPECT_EQ(w.start_min, 0);
    EXPECT_EQ(w.end_hour, 23);
    EXPECT_EQ(w.end_min, 59);
    EXPECT_EQ(service.record.timers[0].slot, LED_SLOT_NONE) << "the daemon numbers the slots";
    for (int i = 1; i < LED_TIMER_COUNT; ++i)
        expect_cleared(service.record.timers[i], i);
}

TEST_F(LedSwitch, TimerCopiesWindowIIntoEntryI)
{
    const led_ctrl_cfg before = service.record;
    // Monday and Tuesday share 22:00-06:00 and become one window with mask 0x02 | 0x04 = 0x06,
    // although Wednesday's points stand between them. Wednesday gets the second window with mask
    // 0x08, so six points fill two entries.
    ASSERT_EQ(set("TIMER", {item("1", "22:00", "0"), item("1", "06:00", "1"), item("3", "12:00", "0"),
                            item("3", "13:30", "1"), item("2", "22:00", "0"), item("2", "06:00", "1")}),
              0);
    expect_rest_kept(before);
    const led_timer_entry *t = service.record.timers;
    EXPECT_EQ(t[0].window.week_mask, 0x06);
    EXPECT_EQ(t[0].window.start_hour, 22);
    EXPECT_EQ(t[1].window.week_mask, 0x08);
    EXPECT_EQ(t[1].window.end_min, 30);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(t[i].window.flags, 1);
        EXPECT_EQ(t[i].slot, LED_SLOT_NONE);
        for (uint8_t b : t[i].window.reserved)
            EXPECT_EQ(b, 0);
    }
    for (int i = 2; i < LED_TIMER_COUNT; ++i)
        expect_cleared(t[i], i);
}

TEST_F(LedSwitch, TimerWithoutPointsWritesWhatOnWrites)
{
    ASSERT_EQ(set("ON"), 0);
    const led_ctrl_cfg on = service.record;
    // Puts the filled record back; otherwise the entries cleared by "ON" would still be clear and
    // the second write would prove nothing.
    service.record = busy_record();
    ASSERT_EQ(set("TIMER"), 0);
    EXPECT_EQ(std::memcmp(&service.record, &on, sizeof on), 0);
}

TEST_F(LedSwitch, RefusedBeforeAnyRequest)
{
    EXPECT_EQ(set_ass_switch_conf_led(nullptr), -1);
    // One more than the 100 points a record can take.
    conf->led_timer_num = 101;
    std::strcpy(conf->led_mode, "ON");
    EXPECT_EQ(set_ass_switch_conf_led(conf.get()), -1);
    conf->led_timer_num = -1;
    EXPECT_EQ(set_ass_switch_conf_led(conf.get()), -1);
    // The count is checked before the mode.
    std::strcpy(conf->led_mode, "bogus");
    EXPECT_EQ(set_ass_switch_conf_led(conf.get()), -1);
    // The mode has to match exactly: other case, a trailing blank and a longer word that begins
    // with "ON" are all refused.
    for (const char *mode : {"on", "Off", "timer", "", "TIMER ", "ONE"})
        EXPECT_EQ(set(mode), -2) << '"' << mode << '"';
    // A mode text filling the whole field without a NUL is no mode either.
    std::memset(conf->led_mode, 'A', sizeof conf->led_mode);
    conf->led_timer_num = 0;
    EXPECT_EQ(set_ass_switch_conf_led(conf.get()), -2);
    // All the refusals above come from checking the arguments, before the record is even read.
    EXPECT_EQ(requests(), 0);
}

TEST_F(LedSwitch, FailureCodes)
{
    // A failed read gives -3 in every mode. A failed write gives -4 for "ON" and "OFF" but -6 for
    // "TIMER".
    service.fail_get = -1;
    for (const char *mode : {"ON", "OFF", "TIMER"})
        EXPECT_EQ(set(mode), -3) << mode;
    service.fail_get = 0;
    service.fail_set = -1;
    EXPECT_EQ(set("ON"), -4);
    EXPECT_EQ(set("OFF"), -4);
    EXPECT_EQ(set("TIMER"), -6);
    service.fail_set = 0;

    const led_ctrl_cfg before = service.record;
    // Empties the log so that the count below covers this one call.
    tavrin_fake::clear_calls();
    // The second point's action, "4", is neither start nor end. The points are examined after the
    // record is read, so one request goes out and the stored record stays as it was.
    EXPECT_EQ(set("TIMER", {item("1", "22:00", "0"), item("1", "06:00", "4")}), -5);
    EXPECT_EQ(requests(), 1) << "read, then no write";
    EXPECT_EQ(std::memcmp(&service.record, &before, sizeof before), 0);
}

TEST_F(LedSwitch, ReadReportsWindowsAndTheMode)
{
    // A reference, not a copy: later changes to r are what the service returns next.
    led_ctrl_cfg &r = service.record;
    r = busy_record();
    for (led_timer_entry &e : r.timers) {
        std::memset(&e, 0, sizeof e);
        e.slot = LED_SLOT_NONE;
    }
    // Entry 1: a window; entry 2: one without its enabled bit; entry 4: one
    // whose slot says it holds nothing.
    const time_union w{1, 0x41, 23, 0, 7, 15, {}};
    r.timers[1].window = w;
    r.timers[1].slot = 1;
    r.timers[2].window = w;
    r.timers[2].window.flags = 0;
    r.timers[2].slot = 2;
    r.timers[4].window = w;
    const led_ctrl_cfg before = r;

    ASSERT_EQ(get_ass_led_timer(conf.get()), 0);
    // Only entry 1 counts. Its mask 0x41 has bit 0 for Sunday and bit 6 for Saturday, so one
    // window becomes four points, with day 7 first.
    EXPECT_EQ(texts_of(conf->led_timer, conf->led_timer_num),
              (Texts{"7 23:00 0", "7 07:15 1", "6 23:00 0", "6 07:15 1"}));
    EXPECT_STREQ(conf->led_mode, "TIMER");
    EXPECT_EQ(service.sets, 0);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);

    // No window: the mode follows whether the daemon holds the LEDs dark.
    r.timers[1].slot = LED_SLOT_NONE;
    for (int32_t dark : {0, 1}) {
        r.leds_off = dark;
        // The filler and the stale count of 9 show whether the read sets both fields itself and
        // how far it writes into the mode.
        std::memset(conf->led_mode, 'x', sizeof conf->led_mode);
        conf->led_timer_num = 9;
        ASSERT_EQ(get_ass_led_timer(conf.get()), 0);
        EXPECT_EQ(conf->led_timer_num, 0);
        const std::string want = dark ? "OFF" : "ON";
        EXPECT_EQ(std::string(conf->led_mode), want);
        // Looks at the byte after the NUL: index 3 for "ON" and 4 for "OFF".
        EXPECT_EQ(conf->led_mode[want.size() + 1], 'x') << "written with its NUL only";
    }

    EXPECT_EQ(get_ass_led_timer(nullptr), -1);
    service.fail_get = -1;
    EXPECT_EQ(get_ass_led_timer(conf.get()), -2);
}

TEST_F(LedSwitch, WholeConfReadStopsAtTheFirstFailure)
{
    // Nothing answers for the wireless and AP timer services here, so each
    // step's failure can be arranged on its own with scripted answers.
    for (led_timer_entry &e : service.record.timers)
        e.slot = LED_SLOT_NONE;
    // The whole read goes through the AP timer, the LED record and the wireless block in that
    // order. Failures give -2, -3 and -4, so the code tells how far it got.
    EXPECT_EQ(get_ass_switch_conf(nullptr), -1);
    EXPECT_EQ(get_ass_switch_conf(conf.get()), -2) << "no AP timer service";

    // A scripted answer serves one call only. It stands in for the AP timer read, and the LED read
    // after it reaches the service as usual.
    tavrin_fake::script("qv_ipc", [](tavrin_fake::fake_call &) { return 0; }); // the AP timer read
    service.fail_get = -1;
    EXPECT_EQ(get_ass_switch_conf(conf.get()), -3);
    service.fail_get = 0;

    // The earlier answer is used up, so each further run needs its own.
    tavrin_fake::script("qv_ipc", [](tavrin_fake::fake_call &) { return 0; });
    EXPECT_EQ(get_ass_switch_conf(conf.get()), -4) << "no wireless service";
    EXPECT_STREQ(conf->led_mode, "ON") << "the LED schedule was read before";

    tavrin_fake::script("qv_ipc", [](tavrin_fake::fake_call &) { return 0; });
    // The wireless read uses ipc_clientcall rather than qv_ipc, so it is scripted under that name.
    tavrin_fake::script("ipc_clientcall", [](tavrin_fake::fake_call &) { return 0; });
    EXPECT_EQ(get_ass_switch_conf(conf.get()), 0);
    EXPECT_STREQ(conf->wifi_switch, "OFF") << "a zeroed block reads as off";
}

} // namespace
