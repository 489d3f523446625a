// igd_time_is_on: whether a moment lies inside a weekly window
// (struct time_union in tavrin_time.h has the rules).
#include "tavrin_core.h"

namespace {

int minutes_of(int hour, int minute) { return hour * 60 + minute; }

bool day_in(uint8_t mask, int wday) { return wday >= 0 && wday <= 6 && (mask >> wday) & 1u; }

} // namespace

extern "C" int core_igd_time_is_on(const struct time_union *window, const struct tm *now)
{
    if (!window || !now)
        return 0;
    const int start = minutes_of(window->start_hour, window->start_min);
    int end = minutes_of(window->end_hour, window->end_min);
    if (window->end_hour == 23 && window->end_min == 59)
        end = 24 * 60; // 23:59 reaches the end of the day
    const int at = minutes_of(now->tm_hour, now->tm_min);
    const int today = now->tm_wday;
    const int yesterday = (today + 6) % 7;
    if (start < end)
        return day_in(window->week_mask, today) && at >= start && at < end;
    if (start > end) // past midnight: the part after midnight belongs to the day before
        return (day_in(window->week_mask, today) && at >= start) ||
               (day_in(window->week_mask, yesterday) && at < end);
    return 0; // an empty window
}
