/*
 * Converts a list of single switching points into weekly windows and back. Towards windows, points
 * are first sorted into a start list and an end list per day, then paired by position, and equal
 * pairs of different days are merged through the weekday mask. The lists live on the heap for one
 * call only and are released whether or not it succeeds. The way back needs no memory: it expands
 * each day of a mask into a start and an end item.
 */
#include "timer_slots.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

timer_slots_allocator timer_slots_memory = {malloc, free};

namespace {

constexpr int DAYS = 7;
constexpr size_t FIELD_SIZE = sizeof(ass_timer_item::day);

// One day's switching points, in minutes of the day, in input order.
struct day_points {
    int *starts;
    int *ends;
    int start_count;
    int end_count;
};

struct week_points {
    day_points day[DAYS + 1]; // 1..7; 0 unused
    // Set to the item count of the call. An item adds one point to one list, so no list can
    // outgrow it.
    int capacity;             // entries each list can hold
};

void release_all(week_points &week)
{
    // Lists that never got a point are still null and are skipped.
    for (day_points &d : week.day) {
        if (d.starts)
            timer_slots_memory.release(d.starts);
        if (d.ends)
            timer_slots_memory.release(d.ends);
        d.starts = d.ends = nullptr;
    }
}

// A list is allocated when its first point arrives, big enough for every
// item of the call.
bool append(const week_points &week, int **list, int *used, int minutes)
{
    if (!*list) {
        size_t bytes = 0;
        if (__builtin_mul_overflow(static_cast<size_t>(week.capacity), sizeof(int), &bytes))
            return false;
        *list = static_cast<int *>(timer_slots_memory.alloc(bytes));
        if (!*list)
            return false;
    }
    (*list)[(*used)++] = minutes;
    return true;
}

// A field's text, cut at the field's end even when the caller left out the
// terminating NUL.
void field_text(char (&out)[FIELD_SIZE + 1], const char *field)
{
    memcpy(out, field, FIELD_SIZE);
    out[FIELD_SIZE] = '\0';
}

// Text without leading digits gives 0, which is refused as a day but counts as a start in the
// onoff field.
int number_of(const char *text)
{
    const long v = strtol(text, nullptr, 10);
    // Where long is wider than int, a plain cast could turn 4294967297 into 1; clamping keeps it
    // out of range.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Day 7 wraps to bit 0 and days 1 to 6 keep their number: day 3 gives 1 << 3 = 8.
uint8_t day_bit(int day) { return static_cast<uint8_t>(1u << (day % DAYS)); }

// Files each item's point under its day. 0 or items_to_slots' failure.
int collect(int count, const ass_timer_item *items, week_points &week)
{
    // Declared outside the loop so they carry over between items; a first item that does not parse
    // counts as 00:00. A text such as "08" changes the hour alone.
    int hour = 0;
    int minute = 0;
    char text[FIELD_SIZE + 1];
    for (int i = 0; i < count; ++i) {
        field_text(text, items[i].day);
        const int day = number_of(text);
        if (day < 1 || day > DAYS)
            return SLOTS_BAD_DAY;
        field_text(text, items[i].time);
        // A text that does not parse keeps the previous item's values.
        sscanf(text, "%02d:%02d", &hour, &minute);
        // "07:30" becomes 7 * 60 + 30 = 450.
        const int minutes = hour * 60 + minute;
        if (minutes < 0)
            return SLOTS_NEGATIVE_TIME;
        field_text(text, items[i].onoff);
        day_points &d = week.day[day];
        bool stored;
        switch (number_of(text)) {
        case 0:
            stored = append(week, &d.starts, &d.start_count, minutes);
            break;
        case 1:
            stored = append(week, &d.ends, &d.end_count, minutes);
            break;
        default:
            return SLOTS_BAD_ONOFF;
        }
        // Lists filled so far are left to items_to_slots, which releases them on failure as well.
        if (!stored)
            return SLOTS_NO_MEMORY;
    }
    return 0;
}

int make_windows(const week_points &week, time_union *slots)
{
    int made = 0;
    for (int day = 1; day <= DAYS; ++day) {
        const day_points &d = week.day[day];
        const int pairs = d.start_count < d.end_count ? d.start_count : d.end_count;
        for (int k = 0; k < pairs; ++k) {
            // Splitting the minutes again also normalises them: "00:75" was stored as 75 and comes
            // out as 01:15.
            const uint8_t sh = static_cast<uint8_t>(d.starts[k] / 60);
            const uint8_t sm = static_cast<uint8_t>(d.starts[k] % 60);
            const uint8_t eh = static_cast<uint8_t>(d.ends[k] / 60);
            const uint8_t em = static_cast<uint8_t>(d.ends[k] % 60);
            bool matched = false;
            // Looks for a window with the same four times made earlier. The same pair twice on one
            // day only sets its bit again.
            for (int w = 0; w < made; ++w) {
                time_union &s = slots[w];
                if (s.start_hour == sh && s.start_min == sm && s.end_hour == eh && s.end_min == em) {
                    s.week_mask |= day_bit(day);
                    matched = true;
                }
            }
            // With all windows taken the loop goes on instead of stopping, because a later pair
            // may still match an existing window and add its day to it.
            if (matched || made == TIMER_SLOTS_MAX)
                continue;
            time_union &s = slots[made++];
            s.flags |= TIME_UNION_ENABLED;
            s.week_mask = day_bit(day);
            s.start_hour = sh;
            s.start_min = sm;
            s.end_hour = eh;
            s.end_min = em;
        }
    }
    return made;
}

bool append_item(ass_timer_item *items, int *count, int day, uint8_t hour, uint8_t minute,
                 const char *onoff)
{
    if (*count >= TIMER_ITEMS_MAX)
        return false;
    ass_timer_item &item = items[*count];
    snprintf(item.day, sizeof item.day, "%d", day);
    snprintf(item.time, sizeof item.time, "%02d:%02d", hour, minute);
    snprintf(item.onoff, sizeof item.onoff, "%s", onoff);
    ++*count;
    // False here means the list is now full, although this item was stored. The test at the top
    // covers a list that was full on entry, where nothing is written.
    return *count < TIMER_ITEMS_MAX;
}

} // namespace

int items_to_slots(int count, const ass_timer_item *items, time_union *slots)
{
    if (!items || !slots || count < 0)
        return SLOTS_BAD_DAY;
    // Zeroed so that every list starts null with no points; append and release_all both rely on
    // that.
    week_points week{};
    week.capacity = count;
    int result = collect(count, items, week);
    if (result == 0)
        result = make_windows(week, slots);
    release_all(week);
    return result;
}

int slot_to_items(const uint8_t *window, ass_timer_item *items, int *count)
{
    if (!window || !items || !count || *count < 0)
        return ITEMS_BAD_ARGUMENT;
    const uint8_t mask = window[0];
    for (int bit = 0; bit < DAYS; ++bit) {
        if (!(mask & (1u << bit)))
            continue;
        // Mask 0x03 therefore yields day 7 first, then day 1.
        const int day = bit == 0 ? DAYS : bit;
        if (!append_item(items, count, day, window[1], window[2], "0"))
            return ITEMS_FULL_AT_START;
        if (!append_item(items, count, day, window[3], window[4], "1"))
            return ITEMS_FULL_AT_END;
    }
    return 0;
}
