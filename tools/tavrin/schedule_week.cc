/*
 * Works out which minutes of a week a set of time windows covers and presents the result as a
 * drawing or as JSON. week_of asks igd_time_is_on about every minute of the seven days and adds
 * the hits up per hour. The counts stay indexed by tm_wday, Sunday first; print_week and week_json
 * only change the order of the rows through ROW_DAYS. window_text describes a single window and
 * does not need a week.
 */
#include "schedule_week.h"

#include <cstdio>

namespace tool {
namespace {

// Rows Monday first, as tm_wday numbers.
const int ROW_DAYS[7] = {1, 2, 3, 4, 5, 6, 0};
const char *const DAY_NAMES[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
const char *const ROW_NAMES[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Bit n of the mask is tm_wday n, and bit 7 is ignored. 0x22 has bits 1 and 5 and gives "mon,fri";
// 0 gives "no day".
std::string days_text(uint8_t mask)
{
    if ((mask & 0x7f) == 0x7f)
        return "all";
    std::string text;
    for (int row : ROW_DAYS)
        if (mask & (1u << row))
            text += (text.empty() ? "" : ",") + std::string(DAY_NAMES[row]);
    return text.empty() ? "no day" : text;
}

} // namespace

bool week::any() const
{
    for (const auto &day : off_minutes)
        for (int minutes : day)
            if (minutes)
                return true;
    return false;
}

week week_of(const std::vector<time_union> &windows)
{
    week w;
    for (int day = 0; day < 7; ++day)
        for (int minute = 0; minute < 24 * 60; ++minute) {
            // Only weekday, hour and minute are filled in; the other fields stay zero, as no real
            // date is meant.
            struct tm at {};
            at.tm_wday = day;
            at.tm_hour = minute / 60;
            at.tm_min = minute % 60;
            for (const time_union &window : windows)
                if ((window.flags & TIME_UNION_ENABLED) && igd_time_is_on(&window, &at)) {
                    // The break after this counts a minute once even if several windows cover it,
                    // which keeps an hour at 60 or less. print_week relies on that for its full
                    // mark.
                    ++w.off_minutes[day][minute / 60];
                    break;
                }
        }
    return w;
}

std::string window_text(const time_union &w)
{
    char times[16];
    std::snprintf(times, sizeof times, "%02u:%02u-%02u:%02u", w.start_hour, w.start_min, w.end_hour, w.end_min);
    return std::string((w.flags & TIME_UNION_ENABLED) ? "" : "off: ") + days_text(w.week_mask) + " " + times;
}

void print_week(const week &w, const char *indent, char mark)
{
    // Seven blanks match the three letters and four blanks that begin each row, so the 0 stands
    // above hour 0 and each further number above its own hour.
    std::printf("%s       0  3  6  9  12 15 18 21\n", indent);
    for (int row : ROW_DAYS) {
        std::string hours;
        // 60 minutes give the mark, 1 to 59 give '+', and 0 gives '.'.
        for (int minutes : w.off_minutes[row])
            hours += minutes == 60 ? mark : minutes > 0 ? '+'
                                                        : '.';
        std::printf("%s%s    %s\n", indent, ROW_NAMES[row], hours.c_str());
    }
}

void week_json(json_writer &j, const char *key, const week &w)
{
    j.open(key);
    for (int row : ROW_DAYS) {
        j.open_array(DAY_NAMES[row]);
        for (int minutes : w.off_minutes[row])
            j.number(minutes);
        j.close_array();
    }
    j.close();
}

} // namespace tool
