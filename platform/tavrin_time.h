/* Time services of the platform: uptime, local time, timers and the weekly
 * time window record. */
#ifndef TAVRIN_TIME_H
#define TAVRIN_TIME_H

#include <time.h>

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* A weekly window, 40 bytes:
 *   byte 0 bit 0  enabled
 *   byte 1        weekday mask, bit 0 Sunday .. bit 6 Saturday (tm_wday)
 *   bytes 2-5     start hour, start minute, end hour, end minute
 *   other bytes   zero
 * A window runs from its start minute up to (not including) its end minute.
 * One whose end lies before its start runs past midnight into the next day
 * and belongs to the day it starts on. An end of 23:59 reaches the end of
 * the day, so 00:00 to 23:59 covers the whole day. */
struct time_union {
    uint8_t flags;
    uint8_t week_mask;
    uint8_t start_hour;
    uint8_t start_min;
    uint8_t end_hour;
    uint8_t end_min;
    uint8_t reserved[34];
};
TAVRIN_CHECK_SIZE(struct time_union, 40);
TAVRIN_CHECK_OFFSET(struct time_union, flags, 0);
TAVRIN_CHECK_OFFSET(struct time_union, week_mask, 1);
TAVRIN_CHECK_OFFSET(struct time_union, start_hour, 2);
TAVRIN_CHECK_OFFSET(struct time_union, start_min, 3);
TAVRIN_CHECK_OFFSET(struct time_union, end_hour, 4);
TAVRIN_CHECK_OFFSET(struct time_union, end_min, 5);
TAVRIN_CHECK_OFFSET(struct time_union, reserved, 6);

#define TIME_UNION_ENABLED 0x01u

/* Runs the platform timers that are due, without waiting for any. Returns
 * the number run. */
int process_timer(void);

/* Seconds since boot; monotonic, never set back. */
uint32_t get_run_time(void);

/* Fills *tm with the local time. tm_year is 70 while the router's clock has
 * not been set. Returns 0, or -1 for a null pointer. */
int get_now_tm(struct tm *tm);

/* Non-zero when `now` lies inside `window` on one of its weekdays (see
 * struct time_union for the rules); 0 otherwise, also for a null argument.
 * The enabled bit is not looked at: callers test it. */
int igd_time_is_on(const struct time_union *window, const struct tm *now);

TAVRIN_END_DECLS

#endif
