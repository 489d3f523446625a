// A recording stand-in for the module's process seam: launches get
// consecutive pids (or fail on request), signals and collects are journalled,
// and a test says which pids have ended. The argument after "-k" is kept only
// as a masked copy, so no assertion can print the key.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "skyvane_state.h"

namespace seam_double {

struct Journal {
    std::vector<std::vector<std::string>> launches; // masked argv of each launch
    std::vector<int> launched;                      // pid of each launch (-1 = failed)
    std::vector<std::pair<int, int>> signals;       // (pid, signal)
    std::set<int> ended;                            // ended, not yet collected
    std::set<int> collected;
    int next_pid = 100;
    int fail_launches = 0;    // the next N launches fail like a failed fork
    bool kills_stall = false; // SIGKILL ends no child (each one held in the kernel)
};

Journal &journal();
// Fresh journal; the module uses this seam.
void install();
// Back to real processes.
void remove();
// "<key: N characters, fp HEX>": what the journal holds instead of a key.
std::string mask(const std::string &key);

} // namespace seam_double
