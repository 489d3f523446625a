// Sets the simulated local time in tests.
#pragma once

#include <ctime>

#include "tavrin_host.h"

namespace switches_test {

// hour:minute on Wednesday, 2026-03-04.
inline void clock_at(int hour, int minute)
{
    struct tm when {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = hour;
    when.tm_min = minute;
    tavrin_host::clock_set_local(when);
}

} // namespace switches_test
