// The Wi-Fi schedule, kept by the platform's AP timer service.
#include <string.h>

#include "assist.h"
#include "ipc_args.h"
#include "results.h"
#include "services/ap_timer_table.h"
#include "timer_slots.h"

namespace {

int ap_timer_call(uint32_t command, ipc_arg a1, ipc_arg a2)
{
    return assist::local_call(AP_TIMER_PATH, command, a1, a2, ipc_int_arg(0));
}

// The service lists days Monday first; the window's mask has Sunday at bit 0.
ap_timer_entry entry_of(const time_union &window)
{
    ap_timer_entry entry;
    memset(&entry, 0, sizeof entry);
    entry.enable = 1;
    for (int day = 0; day < 7; ++day)
        entry.days[day] = (window.week_mask >> ((day + 1) % 7)) & 1u;
    entry.start_hour = window.start_hour;
    entry.start_min = window.start_min;
    entry.end_hour = window.end_hour;
    entry.end_min = window.end_min;
    return entry;
}

} // namespace

extern "C" int set_ass_switch_conf_wtimer(const ass_switch_conf *conf)
{
    using namespace set_ass_switch_conf_wtimer_result;
    if (!conf || conf->wifi_timer_num < 0 || conf->wifi_timer_num > TIMER_ITEMS_MAX)
        return BAD_RECORD;
    if (ap_timer_call(AP_TIMER_CMD_CLEAR, ipc_int_arg(0), ipc_int_arg(0)) != 0)
        return CLEAR_FAILED;
    time_union slots[TIMER_SLOTS_MAX];
    memset(slots, 0, sizeof slots);
    const int windows = items_to_slots(conf->wifi_timer_num, conf->wifi_timer, slots);
    if (windows < 0)
        return BAD_POINT;
    for (int i = 0; i < windows; ++i) {
        ap_timer_entry entry = entry_of(slots[i]);
        if (ap_timer_call(AP_TIMER_CMD_ADD, ipc_buffer_arg(&entry, sizeof entry), ipc_int_arg(0)) != 0)
            return ADD_FAILED;
    }
    return 0;
}

extern "C" int get_ass_wifi_timer(ass_switch_conf *conf)
{
    // A null record and a failed read are the same result.
    using get_ass_wifi_timer_result::NOT_READ;
    if (!conf)
        return NOT_READ;
    ap_timer_table table;
    memset(&table, 0, sizeof table);
    if (ap_timer_call(AP_TIMER_CMD_READ, ipc_int_arg(0), ipc_buffer_arg(&table, sizeof table)) != 0)
        return NOT_READ;
    int count = 0;
    for (const ap_timer_record &record : table.records) {
        if (record.index == -1 || record.window.flags == 0)
            continue;
        if (slot_to_items(&record.window.week_mask, conf->wifi_timer, &count) != 0)
            break; // the item limit is reached: what fitted is kept
    }
    conf->wifi_timer_num = count;
    return 0;
}
