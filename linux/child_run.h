// Running a program of the router (nft, the DHCP server's control) from a
// platform call: executed directly, no shell, with `input` on its standard
// input and its output thrown away, descriptors 0-2 only, the default
// signal dispositions, and a time limit; collected by its pid alone.
#pragma once

#include <stddef.h>

namespace tavrin_linux {

constexpr int CHILD_NOT_RUN = -1;   // no process, or the program could not be executed
constexpr int CHILD_TIMED_OUT = -2; // still running at the limit: killed and collected
constexpr int CHILD_CRASHED = -3;   // a signal ended it

// Runs `argv` (argv[0] an absolute path; null-terminated) for at most
// `limit_ms`. Its exit status (0-255, 127 when it could not be executed),
// else one of the codes above.
int child_run(const char *const argv[], const char *input, size_t size, int limit_ms);

} // namespace tavrin_linux
