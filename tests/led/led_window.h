// A schedule window in its record form.
#pragma once

#include <cstdint>

#include "tavrin_time.h"

// Values are narrowed to a byte without a range check. An end before the start, as in 23:00 to
// 07:00, is kept.
inline time_union window(uint8_t flags, uint8_t mask, int start_h, int start_m, int end_h, int end_m)
{
    time_union w{};
    w.flags = flags;
    w.week_mask = mask;
    w.start_hour = static_cast<uint8_t>(start_h);
    w.start_min = static_cast<uint8_t>(start_m);
    w.end_hour = static_cast<uint8_t>(end_h);
    w.end_min = static_cast<uint8_t>(end_m);
    return w;
}
