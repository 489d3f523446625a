/*
 * Takes a peer listening at the daemon's socket as the sign of a running system, and puts its
 * absence into words for the commands.
 */
#include "system_check.h"

#include <cstdio>

#include "orvane/orvane_ipc.h"
#include "registry.h"

namespace tool {

bool system_runs() { return peer_listens(ORVANE_IPC_PATH); }

bool note_when_no_system(const char *who, const char *what)
{
    if (system_runs())
        return true;
    // Keeps output already printed ahead of the notice when both streams end in one place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: no system runs (%s): %s\n", who, peer_state(ORVANE_IPC_PATH).c_str(), what);
    return false;
}

} // namespace tool
