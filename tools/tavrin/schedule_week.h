// A weekly schedule drawn as a person reads it: one row per day, Monday
// first, one column per hour, the hours a schedule holds something off
// marked. The windows are judged by the platform's own rule
// (igd_time_is_on), minute by minute, so the drawing shows what the router
// does.
//
//          0  3  6  9  12 15 18 21
//   Mon    ........................
//   Fri    .......................#
//   Sat    #######.................
#pragma once

#include <string>
#include <vector>

#include "json_writer.h"
#include "tavrin_time.h"

namespace tool {

// Minutes off in each hour of each day, [tm_wday][hour].
struct week {
    int off_minutes[7][24] = {};
    bool any() const;
};

// The week the enabled windows among `windows` make.
week week_of(const std::vector<time_union> &windows);

// "fri 23:00-07:00", "mon,tue,wed 22:00-06:00", "all 00:00-23:59", "no day
// 23:00-07:00"; "off: " before a window that is not enabled.
std::string window_text(const time_union &w);

// The drawing, each line indented by `indent`; `mark` for an hour off in
// full, '+' for one off in part, '.' for one not off.
void print_week(const week &w, const char *indent, char mark);
// {"mon":[minutes off in hours 0..23], ...} under `key`, Monday first.
void week_json(json_writer &j, const char *key, const week &w);

} // namespace tool
