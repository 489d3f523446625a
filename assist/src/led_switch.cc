// The LED mode and the LED schedule, kept by the daemon in its LED record.
// The record is read, only its schedule entries are changed, and the whole
// record is written back.
#include <string.h>

#include "assist.h"
#include "bands.h"
#include "ipc_args.h"
#include "orvane/led_ctrl_cfg.h"
#include "orvane/orvane_ipc.h"
#include "results.h"
#include "timer_slots.h"

namespace {

// Turns the app's LED mode and switching points into weekly windows of the daemon's record, and
// reads those windows back as points. Setting fetches the record, empties its schedule, fills in
// the windows the mode calls for and sends the whole record back, so fields outside the schedule
// keep the values just read. Reading appends the points of each entry in use to the caller's list
// and picks the mode text by whether there were any.
constexpr const char *DAEMON_PATH = ORVANE_IPC_PATH;
constexpr size_t MODE_TEXT = sizeof(ass_switch_conf::led_mode);

static_assert(TIMER_SLOTS_MAX <= LED_TIMER_COUNT, "every window made has an entry of the record");

enum class mode_kind {
    on,
    off,
    timer,
    unknown,
};

mode_kind mode_of(const char *text)
{
    if (assist::field_is(text, MODE_TEXT, "ON"))
        return mode_kind::on;
    if (assist::field_is(text, MODE_TEXT, "OFF"))
        return mode_kind::off;
    if (assist::field_is(text, MODE_TEXT, "TIMER"))
        return mode_kind::timer;
    return mode_kind::unknown;
}

int led_record_call(uint32_t command, led_ctrl_cfg *record)
{
    return assist::local_call(DAEMON_PATH, command, ipc_buffer_arg(record, sizeof *record),
                              ipc_int_arg(0), ipc_int_arg(0));
}

void clear_schedule(led_ctrl_cfg &record)
{
    for (led_timer_entry &entry : record.timers) {
        memset(&entry, 0, sizeof entry);
        // Must follow the memset, which would otherwise erase the marker.
        entry.slot = LED_SLOT_NONE;
    }
}

// "OFF": dark all week long.
void whole_week(time_union &window)
{
    window.flags |= TIME_UNION_ENABLED;
    // Bits 0 to 6, one for each weekday.
    window.week_mask = 0x7f;
    window.start_hour = 0;
    window.start_min = 0;
    window.end_hour = 23;
    window.end_min = 59;
}

} // namespace

extern "C" int set_ass_switch_conf_led(const ass_switch_conf *conf)
{
    using namespace set_ass_switch_conf_led_result;
    // The count later bounds the reads of led_timer, so it is checked first, whatever the mode.
    if (!conf || conf->led_timer_num < 0 || conf->led_timer_num > TIMER_ITEMS_MAX)
        return BAD_RECORD;
    const mode_kind mode = mode_of(conf->led_mode);
    if (mode == mode_kind::unknown)
        return UNKNOWN_MODE;
    led_ctrl_cfg record;
    memset(&record, 0, sizeof record);
    if (led_record_call(LED_CMD_GET, &record) != 0)
        return READ_FAILED;
    // Done for every mode: "ON" is simply the record written back with an empty schedule.
    clear_schedule(record);
    if (mode == mode_kind::off)
        whole_week(record.timers[0].window);
    if (mode != mode_kind::timer)
        return led_record_call(LED_CMD_SET, &record) == 0 ? 0 : WRITE_FAILED;

    time_union slots[TIMER_SLOTS_MAX];
    // items_to_slots ORs the enabled bit into each window's flags, so stale bytes here would reach
    // the daemon.
    memset(slots, 0, sizeof slots);
    const int windows = items_to_slots(conf->led_timer_num, conf->led_timer, slots);
    // Nothing has been written yet, so a bad point leaves the daemon's old schedule in force.
    if (windows < 0)
        return BAD_POINT;
    for (int i = 0; i < windows; ++i)
        record.timers[i].window = slots[i];
    return led_record_call(LED_CMD_SET, &record) == 0 ? 0 : SCHEDULE_WRITE_FAILED;
}

extern "C" int get_ass_led_timer(ass_switch_conf *conf)
{
    if (!conf)
        return get_ass_led_timer_result::NULL_ARGUMENT;
    led_ctrl_cfg record;
    memset(&record, 0, sizeof record);
    if (led_record_call(LED_CMD_GET, &record) != 0)
        return get_ass_led_timer_result::READ_FAILED;
    int count = 0;
    for (const led_timer_entry &entry : record.timers) {
        if (entry.slot == LED_SLOT_NONE || entry.window.flags == 0)
            continue;
        // The address of the mask is passed because slot_to_items reads that byte and the four
        // time bytes after it. The count runs on from entry to entry, so points are appended.
        if (slot_to_items(&entry.window.week_mask, conf->led_timer, &count) != 0)
            break; // the item limit is reached: what fitted is kept
    }
    conf->led_timer_num = count;
    if (count > 0)
        assist::put_text(conf->led_mode, "TIMER");
    else
        assist::put_text(conf->led_mode, record.leds_off == 0 ? "ON" : "OFF");
    return 0;
}
