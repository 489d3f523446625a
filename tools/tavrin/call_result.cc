/*
 * Turns the numbers that simulated calls return into text for the user. Each table pairs a result
 * with its meaning, names a socket where -1 may mean that nobody answered, and ends in
 * results_end. call_failed has result_line look the result up and hands back the exit status,
 * while failure_text words a failure that is being switched on or withdrawn.
 */
#include "call_result.h"

#include <cstdio>

#include "orvane/orvane_ipc.h"
#include "tavrin_host.h"

namespace tool {

const result_meaning daemon_results[] = {
    {-1, "the daemon refused the request or did not answer", ORVANE_IPC_PATH}, tool::results_end};

// The wireless service answers -1 to a record it refuses, -5 for an SSID
// made unreadable and -22 for a malformed request; the transport gives -1.
const result_meaning wireless_results[] = {
    {-1, "the wireless service refused the request or did not answer", tavrin_host::service_path(1)},
    {-5, "the wireless service cannot read the SSID (made unreadable)"},
    {-22, "the wireless service found the request malformed"},
    tool::results_end};

std::string failure_text(const std::string &what, int result, int count)
{
    // Tested before the count, which plays no part in a withdrawal.
    if (result == 0)
        return what + ": the failure is withdrawn";
    // A negative count reads like 0; a count of 3 gives "the next 3 times".
    const std::string when = count <= 0   ? "every time until withdrawn (RESULT 0)"
                             : count == 1 ? "the next time"
                                          : "the next " + std::to_string(count) + " times";
    return what + " fails with " + std::to_string(result) + ", " + when;
}

int call_failed(const char *name, int result, const result_meaning *results)
{
    std::fprintf(stderr, "tavrin %s: %s\n", name, tool::result_line(result, results).c_str());
    return 1;
}

} // namespace tool
