#include "standin_journal.h"

#include <time.h>

#include <fstream>

#include "daemon_call.h"
#include "orvane/skyvane_cfg.h"

namespace tool {
namespace {

void pause_briefly()
{
    timespec t{0, 20000000};
    nanosleep(&t, nullptr);
}

// Tests before it looks at the time, so a timeout of 0 still checks once. Only the pauses are
// counted, in steps of 20 that must match pause_briefly: a timeout of 50 tests at 0, 20, 40 and
// 60.
template <typename found_fn>
bool wait_until(found_fn found, int timeout_ms)
{
    for (int waited = 0;; waited += 20) {
        if (found())
            return true;
        if (waited >= timeout_ms)
            return false;
        pause_briefly();
    }
}

} // namespace

std::vector<std::string> standin_journal()
{
    std::vector<std::string> lines;
    // If the file cannot be opened the loop reads nothing and the list is empty, which the waits
    // treat as "not yet".
    std::ifstream in(std::string(STANDIN_STATE) + "journal");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool wait_for_standin_start(int pid, int timeout_ms)
{
    // The text after the number ends the match there, so pid 12 does not find a line for pid 123.
    const std::string wanted = " sl_snd pid=" + std::to_string(pid) + " start ";
    return wait_until(
        [&] {
            for (const std::string &line : standin_journal())
                if (line.find(wanted) != std::string::npos)
                    return true;
            return false;
        },
        timeout_ms);
}

bool wait_for_journal_line(size_t lines, const std::string &text, int timeout_ms)
{
    return wait_until(
        [&] {
            const std::vector<std::string> now = standin_journal();
            // `lines` is a count taken earlier, so the search starts at the first line added since
            // and an older line with the same text does not match.
            for (size_t i = lines; i < now.size(); ++i)
                if (now[i].find(text) != std::string::npos)
                    return true;
            return false;
        },
        timeout_ms);
}

int running_sl_snd()
{
    skyvane_cfg r{};
    return daemon_call(SKYVANE_CMD_GET, &r) == 0 && r.enable ? r.pid : 0;
}

} // namespace tool
