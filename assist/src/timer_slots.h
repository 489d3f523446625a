// Conversion between the app's switching points (ass_timer_item: weekday,
// time, off or on) and the services' weekly windows (time_union).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "assist.h"
#include "tavrin_time.h"

constexpr int TIMER_ITEMS_MAX = ASS_TIMER_ITEMS_MAX; // items in one schedule of ass_switch_conf
constexpr int TIMER_SLOTS_MAX = 6;                   // windows a service keeps

// Pairs points into windows. For each day 1-7 the k-th start ("0") of the
// day is paired with the k-th end ("1") of the same day, in input order;
// pairs with equal start and end times on several days become one window
// whose weekday mask has all of those days (app day 7 is bit 0, day d bit d).
// At most six windows are made: a pair needing a seventh is dropped without
// an error. End points without a start are ignored, and so are start points
// without an end (a window that never ends cannot be kept).
//
// `slots` are TIMER_SLOTS_MAX zeroed windows; window i gets byte 0 bit 0,
// its mask and its four times. Returns the number of windows made (0-6), or
// one of the failures below. Hours above 23 and windows that end before
// they start are kept as given.
int items_to_slots(int count, const ass_timer_item *items, time_union *slots);
constexpr int SLOTS_BAD_DAY = -1;       // a null argument, a negative count or a day outside 1-7
constexpr int SLOTS_NEGATIVE_TIME = -2; // a time of negative minutes
constexpr int SLOTS_NO_MEMORY = -3;     // an allocation failed
constexpr int SLOTS_BAD_ONOFF = -4;     // onoff neither 0 nor 1

// Appends the points of one window to items[*count], ...: for each day of
// the mask, Sunday (bit 0, app day 7) first, its start ("0") then its end
// ("1"), raising *count by one per item. `window` points at the window's
// byte 1 (mask, start hour, start minute, end hour, end minute).
// Returns 0 or one of the failures below. Never writes past
// items[TIMER_ITEMS_MAX - 1].
int slot_to_items(const uint8_t *window, ass_timer_item *items, int *count);
constexpr int ITEMS_BAD_ARGUMENT = -1;  // a null argument or a negative *count
constexpr int ITEMS_FULL_AT_START = -2; // *count reached TIMER_ITEMS_MAX with a start item
constexpr int ITEMS_FULL_AT_END = -3;   // ... with an end item

// The allocator behind items_to_slots; malloc and free unless a test puts
// others here to make an allocation fail.
struct timer_slots_allocator {
    void *(*alloc)(size_t size);
    void (*release)(void *block);
};
extern timer_slots_allocator timer_slots_memory;
