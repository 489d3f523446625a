// The router's clocks: uptime from the monotonic clock, local time from the
// system's time zone. A router without a real-time clock starts at the
// epoch, so its local year reads 70 until the time is set.
#include <time.h>

#include "tavrin_time.h"

extern "C" int process_timer(void)
{
    return 0; // the stock-Linux platform keeps no timers of its own
}

extern "C" uint32_t get_run_time(void)
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return static_cast<uint32_t>(now.tv_sec);
}

extern "C" int get_now_tm(struct tm *out)
{
    if (!out)
        return -1;
    const time_t now = time(nullptr);
    return localtime_r(&now, out) ? 0 : -1;
}
