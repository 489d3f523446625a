// The programs a radio service runs (hostapd, wpa_supplicant): started with
// descriptors 0-2 only and default signal handling, stopped and collected by
// their own pid, never signalled once collected.
#pragma once

#include <sys/types.h>

namespace radio {

struct child {
    pid_t pid; // -1 while none runs (or it was collected)
};

// Starts argv[0] (a path) with `argv`; false when it could not be started.
bool child_start(child *c, const char *const *argv);

// Collects the child when it has ended: true (and pid -1) when it has, or
// when none runs; false while it runs.
bool child_reap(child *c);

// SIGTERM, then SIGKILL after `grace_ms`; collects it. Nothing when none runs.
void child_stop(child *c, int grace_ms);

// Sleeps `ms` milliseconds (signals may cut it short).
void sleep_ms(int ms);

// Milliseconds of the monotonic clock.
long long monotonic_ms();

} // namespace radio
