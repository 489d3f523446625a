// The one clock of the core's deadlines and time limits: CLOCK_MONOTONIC,
// the machine's real time since boot, which no simulated clock moves (a
// client's wait and a program's limit are real seconds on every platform).
#pragma once

#include <stdint.h>
#include <time.h>

namespace core {

inline int64_t monotonic_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace core
