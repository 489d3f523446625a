// The stand-ins' journal (/app/sim/standin/journal, tools/standin): one
// line per start of a stand-in and per request it took. A stand-in writes
// its line a moment after the daemon started it, so the tools that show or
// steer the stand-ins wait (bounded) for the line they know must come.
#pragma once

#include <string>
#include <vector>

namespace tool {

constexpr const char *STANDIN_STATE = "/app/sim/standin/";

std::vector<std::string> standin_journal();

// Waits until the journal has the start of sl_snd with `pid`; false when
// it has none within `timeout_ms` (or no stand-in runs: no journal).
bool wait_for_standin_start(int pid, int timeout_ms);

// Waits until a line after the journal's first `lines` contains `text`;
// false after `timeout_ms`.
bool wait_for_journal_line(size_t lines, const std::string &text, int timeout_ms);

// The pid of the sl_snd the daemon's broadcaster runs now; 0 for none or
// when the daemon does not answer.
int running_sl_snd();

} // namespace tool
