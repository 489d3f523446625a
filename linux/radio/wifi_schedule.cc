/*
 * Fills, checks and queries a table of weekly time windows. schedule_clear has to come first, as
 * schedule_add appends at window_count. schedule_plausible tests a table for the layout those two
 * produce, and schedule_holds_off asks whether one of its windows is on at a given time.
 */
#include "wifi_schedule.h"

#include <string.h>

#include "tavrin_time.h"

namespace radio {

void schedule_clear(ap_timer_table *table)
{
    memset(table, 0, sizeof *table);
    // 0 is the index of the first record, so an empty one needs -1.
    for (ap_timer_record &r : table->records)
        r.index = -1;
}

// Returns -1 for a bad entry and -2 for a full table; both leave the table as it was.
int schedule_add(ap_timer_table *table, const ap_timer_entry &entry)
{
    if (entry.enable != 1 || entry.start_hour > 23 || entry.end_hour > 23 || entry.start_min > 59 ||
        entry.end_min > 59)
        return -1;
    uint8_t mask = 0;
    // The entry lists Monday first; the window's mask has Sunday at bit 0.
    for (int d = 0; d < 7; ++d) {
        if (entry.days[d] > 1)
            return -1;
        // Monday, d = 0, sets bit 1; Sunday, d = 6, wraps to bit 0.
        if (entry.days[d])
            mask = static_cast<uint8_t>(mask | 1u << ((d + 1) % 7));
    }
    const int i = table->head.window_count;
    if (i < 0 || i >= AP_TIMER_WINDOWS)
        return -2;
    ap_timer_record &r = table->records[i];
    memset(&r, 0, sizeof r);
    r.window.flags = TIME_UNION_ENABLED;
    r.window.week_mask = mask;
    r.window.start_hour = entry.start_hour;
    r.window.start_min = entry.start_min;
    r.window.end_hour = entry.end_hour;
    r.window.end_min = entry.end_min;
    r.index = i;
    table->head.window_count = i + 1;
    return 0;
}

bool schedule_plausible(const ap_timer_table &t)
{
    if (t.head.window_count < 0 || t.head.window_count > AP_TIMER_WINDOWS)
        return false;
    for (int i = 0; i < AP_TIMER_WINDOWS; ++i) {
        const int32_t index = t.records[i].index;
        // Used records come first: with a count of 2 the indexes must read 0, 1, then -1 to the
        // end.
        if ((index == i) != (i < t.head.window_count) || (index != i && index != -1))
            return false;
    }
    for (const auto &band : t.head.ssid_held)
        for (uint8_t held : band)
            if (held > 1)
                return false;
    return true;
}

bool schedule_holds_off(const ap_timer_table &table, const struct tm &now)
{
    // tm_year counts from 1900, so while the clock reads 1970 no window is reported as on.
    if (now.tm_year == 70)
        return false;
    for (int i = 0; i < table.head.window_count && i < AP_TIMER_WINDOWS; ++i) {
        const ap_timer_record &r = table.records[i];
        if (r.index == i && (r.window.flags & TIME_UNION_ENABLED) && igd_time_is_on(&r.window, &now))
            return true;
    }
    return false;
}

} // namespace radio
