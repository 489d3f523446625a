/* Time services (tavrin_time.h) and the console (tavrin_console.h): the
 * daemon's clocks, and the weekly windows of its LED schedule. */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "contract.h"
#include "tavrin_console.h"
#include "tavrin_time.h"

/* Long enough for a counter of whole seconds to tick two or three times wherever in a second the
   check starts. The accepted advance of 1 to 4 leaves one second to spare on either side. */
#define RUN_TIME_SPAN_MS 2500
/* Far below any timer's period, above what a loaded machine adds. */
#define TIMER_CALL_LIMIT_MS 500
/* The calls are timed one by one, not as a total: twenty calls of 400 ms would all pass, a single
   one of 600 ms fails. */
#define TIMER_CALLS 20

/* Samples the counter about every 50 ms instead of comparing just the two ends, so that a short
   step back in between is caught too. */
static enum verdict check_run_time(struct outcome *out)
{
    step("get_run_time");
    const uint32_t first = get_run_time();
    uint32_t last = first;
    const int64_t end = now_ms() + RUN_TIME_SPAN_MS;
    while (now_ms() < end) {
        sleep_ms(50);
        const uint32_t now = get_run_time();
        /* Equal readings are normal, since the counter stands still for most samples; only a
           smaller one is an error. */
        if (now < last)
            return fail(out, "went back from %u to %u", last, now);
        last = now;
    }
    /* The subtraction is unsigned and cannot wrap here: the loop has already returned if any
       reading was below the one before it. */
    const uint32_t advance = last - first;
    /* A first reading of 100 and a last of 102 or 103 give 2 or 3. Zero means the counter stands
       still, while a counter of milliseconds would show about 2500 and fail as well. */
    if (advance < 1 || advance > 4)
        return fail(out, "advanced %u s in %d ms", advance, RUN_TIME_SPAN_MS);
    return pass(out, "%u s since boot", last);
}

/* Second 60 is let through for a leap second, and year 70 for a clock that is not set. The day is
   held to 1-31 without regard to the month. */
static int tm_in_range(const struct tm *t)
{
    return t->tm_sec >= 0 && t->tm_sec <= 60 && t->tm_min >= 0 && t->tm_min <= 59 && t->tm_hour >= 0 &&
           t->tm_hour <= 23 && t->tm_mday >= 1 && t->tm_mday <= 31 && t->tm_mon >= 0 && t->tm_mon <= 11 &&
           t->tm_wday >= 0 && t->tm_wday <= 6 && t->tm_year >= 70;
}

/* Leaves the date out, so a difference between two results has to allow for midnight, as
   check_now_tm does. */
static long second_of_day(const struct tm *t) { return t->tm_hour * 3600L + t->tm_min * 60L + t->tm_sec; }

/* Reads the clock twice, 1.5 s apart, because a single reading with sound fields could still come
   from a clock that does not run. */
static enum verdict check_now_tm(struct outcome *out)
{
    struct tm first, second;
    /* If get_now_tm answers 0 without filling the structure, the zeros stay: day 0 and year 0 are
       both out of range, so the check fails as it should. */
    memset(&first, 0, sizeof first);
    memset(&second, 0, sizeof second);
    step("get_now_tm");
    int r = get_now_tm(&first);
    sleep_ms(1500);
    int again = get_now_tm(&second);
    if (r != 0 || again != 0)
        return fail(out, "returned %d, then %d", r, again);
    /* Comes before the arithmetic, which means something only for hours, minutes and seconds
       within their ranges. */
    if (!tm_in_range(&first) || !tm_in_range(&second))
        return fail(out, "a field out of range: %d-%02d-%02d %02d:%02d:%02d, weekday %d", first.tm_year + 1900,
                    first.tm_mon + 1, first.tm_mday, first.tm_hour, first.tm_min, first.tm_sec, first.tm_wday);
    /* Adding a day before the remainder carries the difference over midnight: 23:59:59 to 00:00:01
       is 1 - 86399 + 86400 = 2. A clock that went back one second gives 86399 and fails the upper
       limit. */
    long moved = (second_of_day(&second) - second_of_day(&first) + 86400L) % 86400L;
    if (moved < 1 || moved > 3)
        return fail(out, "the local time moved %ld s in 1.5 s", moved);
    /* An unset clock is no failure as long as it runs, so it passes with a remark instead of a
       date. */
    if (first.tm_year == 70)
        return pass(out, "the router's clock is not set (1970): the LED schedule keeps the LEDs lit");
    return pass(out, "%d-%02d-%02d %02d:%02d", first.tm_year + 1900, first.tm_mon + 1, first.tm_mday, first.tm_hour,
                first.tm_min);
}

static enum verdict check_process_timer(struct outcome *out)
{
    for (int i = 0; i < TIMER_CALLS; ++i) {
        const int64_t start = now_ms();
        step("process_timer");
        process_timer(); /* its result is not looked at */
        const int64_t took = now_ms() - start;
        /* One slow call ends the check, and the text gives its place counted from 1. */
        if (took > TIMER_CALL_LIMIT_MS)
            return fail(out, "call %d took %lld ms (limit %d ms): the daemon's loop would stall", i + 1,
                        (long long)took, TIMER_CALL_LIMIT_MS);
    }
    return pass(out, NULL);
}

/* A local time in the week of Sunday 13 to Saturday 19 December 2026, with
 * every field consistent, for an implementation that looks at the date. */
static struct tm week_time(int wday, int hour, int minute)
{
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 13 + wday;
    t.tm_wday = wday;
    /* The day of the year counts from 0. The 13th of December is day 347 of a year without a leap
       day, hence 346 for Sunday and 352 for Saturday. */
    t.tm_yday = 346 + wday;
    t.tm_hour = hour;
    t.tm_min = minute;
    /* Half a minute past, so that a comparison by seconds is tested as well: 11:59:30 must still
       be inside a window that ends at 12:00. */
    t.tm_sec = 30;
    return t;
}

/* A weekday (0 is Sunday) and time, with the answer expected for it. `on` has to be exactly 0 or
   1, because check_window compares it with a result reduced to those two values. */
struct moment {
    int wday, hour, minute;
    int on;
};

/* An enabled window on `days` from sh:sm to eh:em. */
static struct time_union enabled_window(uint8_t days, int sh, int sm, int eh, int em)
{
    struct time_union w;
    memset(&w, 0, sizeof w);
    w.flags = TIME_UNION_ENABLED;
    /* Bit n stands for weekday n, with Sunday as bit 0. Thus 0x0a, bits 1 and 3, is Monday and
       Wednesday, and 0x20, bit 5, is Friday. */
    w.week_mask = days;
    w.start_hour = (uint8_t)sh;
    w.start_min = (uint8_t)sm;
    w.end_hour = (uint8_t)eh;
    w.end_min = (uint8_t)em;
    return w;
}

/* Puts one window to igd_time_is_on at every moment of a table and stops at the first wrong
   answer. The text names both window and moment, so a failure can be traced to its table entry. */
static enum verdict check_window(struct outcome *out, uint8_t days, int sh, int sm, int eh, int em,
                                 const struct moment *moments, size_t count)
{
    static const char *const day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const struct time_union w = enabled_window(days, sh, sm, eh, em);
    step("igd_time_is_on");
    for (size_t i = 0; i < count; ++i) {
        struct tm t = week_time(moments[i].wday, moments[i].hour, moments[i].minute);
        /* Any non-zero answer counts as on; without the comparison a 2 would differ from an
           expected 1. */
        int on = igd_time_is_on(&w, &t) != 0;
        if (on != moments[i].on)
            return fail(out, "%02d:%02d-%02d:%02d is %s on %s %02d:%02d:30", sh, sm, eh, em, on ? "on" : "off",
                        day_names[moments[i].wday], moments[i].hour, moments[i].minute);
    }
    return pass(out, NULL);
}

static enum verdict check_same_day(struct outcome *out)
{
    /* The moments sit on the edges: on Monday 08:00 is in and 07:59 out, 11:59 is in and 12:00
       out, as the end minute does not belong to the window. Tuesday and Sunday at 09:00 show that
       days not in the mask stay off. */
    static const struct moment moments[] = {
        {1, 8, 0, 1},
        {1, 11, 59, 1},
        {1, 12, 0, 0},
        {1, 7, 59, 0},
        {2, 9, 0, 0},
        {0, 9, 0, 0},
        {3, 10, 0, 1},
    };
    /* Monday and Wednesday, 08:00 to 12:00. */
    return check_window(out, 0x0a, 8, 0, 12, 0, moments, sizeof moments / sizeof moments[0]);
}

static enum verdict check_past_midnight(struct outcome *out)
{
    /* Saturday 00:00 and 06:59 are on though Saturday's bit is not set, because the night belongs
       to the day it starts on. For the same reason Friday 06:00 is off, as it would be part of
       Thursday's night, and so are Saturday 23:30 and Sunday 01:00. */
    static const struct moment moments[] = {
        {5, 23, 0, 1},
        {5, 23, 59, 1},
        {6, 0, 0, 1},
        {6, 6, 59, 1},
        {6, 7, 0, 0},
        {5, 6, 0, 0},
        {5, 22, 59, 0},
        {6, 23, 30, 0},
        {4, 23, 30, 0},
        {0, 1, 0, 0},
    };
    /* Friday 23:00 to 07:00: the night of Friday, into Saturday morning. */
    return check_window(out, 0x20, 23, 0, 7, 0, moments, sizeof moments / sizeof moments[0]);
}

/* Tries all 7 * 1440 = 10080 minutes of the week. The last minute is the special case: an end of
   23:59 must include 23:59, whereas an end of 12:00 in check_same_day leaves 12:00 out. */
static enum verdict check_whole_day(struct outcome *out)
{
    /* The LED "OFF" mode: every day, 00:00 to 23:59, every minute on. */
    const struct time_union w = enabled_window(0x7f, 0, 0, 23, 59);
    step("igd_time_is_on");
    for (int day = 0; day < 7; ++day)
        for (int minute = 0; minute < 24 * 60; ++minute) {
            /* Splits the minute of the day: 1439 becomes hour 23, minute 59. */
            struct tm t = week_time(day, minute / 60, minute % 60);
            if (!igd_time_is_on(&w, &t))
                return fail(out, "00:00-23:59 every day is off at %02d:%02d:30 (weekday %d)", minute / 60,
                            minute % 60, day);
        }
    return pass(out, NULL);
}

/* One format for both snprintf and console_printf, so that the length measured is that of the line
   printed. */
#define CONSOLE_LINE " platform-contract: console line %d\n"

static enum verdict check_console(struct outcome *out)
{
    char expected[64];
    /* Formats the line just to learn its length, 35 bytes with the newline, to quote beside the
       console's own result. The two are not compared: the check passes once console_printf
       returns. */
    int length = snprintf(expected, sizeof expected, CONSOLE_LINE, 1);
    step("console_printf");
    int r = console_printf(CONSOLE_LINE, 1);
    return pass(out, "returned %d for a line of %d bytes", r, length);
}

#define TIME_H "tavrin_time.h"
#define CONSOLE_H "tavrin_console.h"

/* The rows without a text or function name belong to check_exports, one for either header. The
   three igd_time_is_on rows are kept apart because each has its own consequence for the LED
   schedule. */
static const struct row ROWS[] = {
    {TIME_H, NULL, NULL, check_exports, USER_ORVANE | USER_ASSIST, NULL, ROW_EXPORTS, 0},
    {TIME_H, "get_run_time: seconds since boot, never going back, advancing with time", "get_run_time",
     check_run_time, USER_ORVANE,
     "the daemon's intervals (the save, the LED evaluation, the broadcaster's switch-off) run wrong", 0, 0},
    {TIME_H, "get_now_tm: 0 and the running local time, every field in range (year 70 while unset)", "get_now_tm",
     check_now_tm, USER_ORVANE, "the LED schedule darkens at the wrong time, or never", 0, 0},
    {TIME_H, "process_timer: returns at once (within " KIT_TEXT(TIMER_CALL_LIMIT_MS) " ms, " KIT_TEXT(TIMER_CALLS) " calls), as the daemon's loop calls it every pass",
     "process_timer", check_process_timer, USER_ORVANE, "the daemon's loop stalls", 0, 0},
    {TIME_H, "igd_time_is_on: a window within a day is on from its start minute up to its end minute, on its "
             "weekdays only",
     "igd_time_is_on", check_same_day, USER_ORVANE, "LED windows start or end a minute off, or on the wrong days", 0, 0},
    {TIME_H, "igd_time_is_on: a window past midnight (Fri 23:00-07:00) runs into the next morning and belongs to "
             "the day it starts on",
     "igd_time_is_on", check_past_midnight, USER_ORVANE,
     "the night window (the LED module's default shape) darkens the wrong mornings", 0, 0},
    {TIME_H, "igd_time_is_on: 00:00-23:59 on every day (the LED \"OFF\" mode) covers every minute, 23:59 "
             "included",
     "igd_time_is_on", check_whole_day, USER_ORVANE, "the LED \"OFF\" mode lights the LEDs for a minute a day", 0, 0},
    {CONSOLE_H, NULL, NULL, check_exports, USER_ORVANE | USER_ASSIST, NULL, ROW_EXPORTS, 0},
    {CONSOLE_H, "console_printf: takes a formatted line and returns (the daemon does not look at its result)",
     "console_printf", check_console, USER_ORVANE | USER_ROUTE,
     "the daemon and the route facility stop where they print a console line", 0, 0},
};

const struct row_table time_rows = ROW_TABLE(ROWS);
