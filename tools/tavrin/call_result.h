// How a tavrin subcommand reports a failed call to the daemon or to one of
// the simulated services: the result with its meaning from the call's
// table, and, when the meaning is that the peer did not answer, what is at
// the peer's socket:
//
//   tavrin vpn: result -1: the daemon refused the request or did not answer: no server at /tmp/.orvane.ipc
#pragma once

#include "command.h"

namespace tool {

// Prints "tavrin NAME: result N: meaning" on stderr; returns 1, the exit
// status of a failed action.
int call_failed(const char *name, int result, const result_meaning *results);

// What a failure switched on does, in the words every `fail` of the tool
// prints: "WHAT fails with RESULT, the next COUNT times" (COUNT 0: "every
// time until withdrawn"), "WHAT: the failure is withdrawn" for RESULT 0.
// The last number of every `fail` form is such a count (default 1).
std::string failure_text(const std::string &what, int result, int count);

// A request to the daemon: it answers -1 to a command it does not know or a
// record it refuses, and the transport gives -1 when nothing answers.
extern const result_meaning daemon_results[];
// A request to the simulated wireless service (wireless-sim).
extern const result_meaning wireless_results[];

} // namespace tool
