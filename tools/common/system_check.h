// Whether the simulated system runs in this sandbox, for the commands that
// show what the host platform keeps in its files (LEDs, LAN hosts, accounts,
// the clocks, ...). Those answer from the stored state whether a system
// runs or not; when none runs they say so, so that nobody takes a stored
// state for a running router's.
#pragma once

namespace tool {

// Whether the system's daemon answers at its socket (scripts/run's system
// ends when its daemon ends).
bool system_runs();

// When no system runs, prints on standard error "WHO: no system runs (no
// server at /tmp/.orvane.ipc): WHAT" (e.g. WHO "tavrin hosts", WHAT "this
// is the stored state") and returns false; true while one runs.
bool note_when_no_system(const char *who, const char *what = "this is the stored state");

} // namespace tool
