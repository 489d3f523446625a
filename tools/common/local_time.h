// A local date and time as a person types it for the simulated router's
// clock, "YYYY-MM-DD HH:MM[:SS]", checked field by field: a month 13 or a
// 30 February is refused with its name and range, never normalised into
// another date.
#pragma once

#include <ctime>
#include <string>

namespace tool {

// The years a 32-bit time_t (the router's) reaches whole.
constexpr int FIRST_YEAR = 1970;
constexpr int LAST_YEAR = 2037;

// Days in `month` (1-12) of `year`.
int days_in_month(int year, int month);

// Fills *out (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec; the rest
// zero) from `text`. False with *problem set ("'2026-13-45 25:00': month 13
// is out of range 1-12") when the form or a field is wrong.
bool parse_local_time(const std::string &text, struct tm *out, std::string *problem);

// The simulated wall clock against the machine's: "1084740 s (12 d 13:19:00)
// behind the machine's clock", "... ahead of ...", "the machine's time".
std::string offset_text(long long seconds);

} // namespace tool
