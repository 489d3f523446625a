// Programs of the router started by the platform: executed directly, no
// shell, with descriptors 0-2 only and the default signal dispositions;
// collected by their own pid alone, never signalled once collected.
//   child_run      one that runs to its end (nft, the DHCP server's
//                  control): `input` on its standard input, its output
//                  thrown away, a time limit
//   child_start... one that keeps running (hostapd, wpa_supplicant) with
//                  the caller's standard descriptors, until stopped
#pragma once

#include <stddef.h>
#include <sys/types.h>

namespace tavrin_linux {

constexpr int CHILD_NOT_RUN = -1;   // no process, or the program could not be executed
constexpr int CHILD_TIMED_OUT = -2; // still running at the limit: killed and collected
constexpr int CHILD_CRASHED = -3;   // a signal ended it

// Runs `argv` (argv[0] an absolute path; null-terminated) for at most
// `limit_ms`. Its exit status (0-255, 127 when it could not be executed),
// else one of the codes above.
int child_run(const char *const argv[], const char *input, size_t size, int limit_ms);

struct child {
    pid_t pid; // -1 while none runs (or it was collected)
};

// Starts argv[0] (an absolute path) with `argv`; false when it could not be
// started.
bool child_start(child *c, const char *const argv[]);

// Collects the child when it has ended: true (and pid -1) when it has, or
// when none runs; false while it runs.
bool child_reap(child *c);

// SIGTERM, then SIGKILL after `grace_ms`; collects it. Nothing when none runs.
void child_stop(child *c, int grace_ms);

// Milliseconds of the monotonic clock.
long long monotonic_ms();

// Sleeps `ms` milliseconds (signals may cut it short).
void sleep_ms(int ms);

} // namespace tavrin_linux
