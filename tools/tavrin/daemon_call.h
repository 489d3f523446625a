// The daemon as the tavrin subcommands reach it: one request with one of
// its records as argument 1 (a command of protocol/orvane/orvane_commands.h),
// whose result is the daemon's, or the transport's negative one when
// nothing answered; and the wait for a posted message to be handled.
#pragma once

#include <cstdint>

#include "orvane/orvane_ipc.h"
#include "system_check.h"
#include "tavrin_host.h"
#include "tavrin_ipc.h"

namespace tool {

template <typename record_type>
int daemon_call(uint32_t command, record_type *record)
{
    ipc_arg a{IPC_KIND_BUFFER, sizeof *record, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(record))};
    ipc_arg b{IPC_KIND_INT, 4, 0}, c{IPC_KIND_INT, 4, 0};
    return qv_ipc(ORVANE_IPC_PATH, command, 3, &a, &b, &c);
}

// After posting a message the daemon listens to (a host event, any
// event): returns once the daemon's loop has handled it (at most 3 s), so
// that what the next command shows includes its effect. Without a daemon
// there is nothing to wait for.
inline void let_daemon_take_posted(uint32_t mark)
{
    if (system_runs())
        tavrin_host::loop_wait_pass(mark, 3000);
}

} // namespace tool
