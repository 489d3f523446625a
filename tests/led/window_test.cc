// The platform's window rule: a window runs from its start up to its end;
// one that ends before it starts runs past midnight and belongs to the day
// it starts on; 23:59 reaches the end of the day.
#include <gtest/gtest.h>

#include <ctime>

#include "led_window.h"
#include "tavrin_time.h"

namespace {

// Counts from Sunday as 0, as tm_wday does, and also serves as the bit number of a weekday in the
// mask: 1 << Fri is 32.
enum Day { Sun,
           Mon,
           Tue,
           Wed,
           Thu,
           Fri,
           Sat };

TEST(Window, IsOnTable)
{
    // Ends before it starts, so it runs past midnight. On Saturday at 06:59 Friday's bit decides;
    // at 23:30 Saturday's own bit does, and that is not set.
    const time_union fri_night = window(1, 1 << Fri, 23, 0, 7, 0);
    // Covers the step from weekday 6 back to 0, where a plain wday - 1 would give -1 for the day
    // before.
    const time_union sat_night = window(1, 1 << Sat, 23, 0, 7, 0);
    const time_union mon_day = window(1, 1 << Mon, 8, 0, 17, 30);
    // 0x7f sets all seven days. mon_day is off at 17:30, its end, while this window is still on at
    // 23:59.
    const time_union whole_week = window(1, 0x7f, 0, 0, 23, 59);
    // Equal start and end make an empty window, not one of 24 hours.
    const time_union empty = window(1, 0x7f, 10, 0, 10, 0);
    const time_union no_days = window(1, 0, 0, 0, 23, 59);
    const struct {
        const char *what;
        const time_union *w;
        int wday, hour, minute;
        bool on;
    } cases[] = {
        {"before the start", &fri_night, Fri, 22, 59, false},
        {"at the start", &fri_night, Fri, 23, 0, true},
        {"last minute of the start day", &fri_night, Fri, 23, 59, true},
        {"midnight, next day", &fri_night, Sat, 0, 0, true},
        {"last minute before the end", &fri_night, Sat, 6, 59, true},
        {"at the end", &fri_night, Sat, 7, 0, false},
        {"the next day's own night is not masked", &fri_night, Sat, 23, 30, false},
        {"the masked day's early morning is the day before's", &fri_night, Fri, 3, 0, false},
        {"the day before the masked one", &fri_night, Thu, 23, 30, false},
        {"Saturday's night reaches into Sunday", &sat_night, Sun, 1, 0, true},
        {"Sunday's own night is not Saturday's", &sat_night, Sun, 23, 30, false},
        {"within one day", &mon_day, Mon, 12, 0, true},
        {"within one day, last minute", &mon_day, Mon, 17, 29, true},
        {"within one day, at the end", &mon_day, Mon, 17, 30, false},
        {"within one day, another day", &mon_day, Tue, 12, 0, false},
        {"a whole day from its first minute", &whole_week, Wed, 0, 0, true},
        {"a whole day to its last minute", &whole_week, Wed, 23, 59, true},
        {"start equals end: empty", &empty, Wed, 10, 0, false},
        {"no weekdays", &no_days, Wed, 12, 0, false},
    };
    for (const auto &c : cases) {
        // Filled by hand without mktime, so tm_wday stays as the case gives it and need not match
        // the date.
        struct tm now {};
        now.tm_year = 126;
        now.tm_wday = c.wday;
        now.tm_hour = c.hour;
        now.tm_min = c.minute;
        EXPECT_EQ(igd_time_is_on(c.w, &now) != 0, c.on) << c.what;
    }
    struct tm now {};
    // A null window or a null time reads as off.
    EXPECT_EQ(igd_time_is_on(nullptr, &now), 0);
    EXPECT_EQ(igd_time_is_on(&fri_night, nullptr), 0);
}

} // namespace
