// One request to the daemon with one of its records as argument 1 (a
// command of protocol/orvane/orvane_commands.h); the daemon's result, or
// the transport's negative one when nothing answered.
#pragma once

#include <cstdint>

#include "orvane/orvane_ipc.h"
#include "tavrin_ipc.h"

namespace tool {

template <typename record_type>
int daemon_call(uint32_t command, record_type *record)
{
    ipc_arg a{IPC_KIND_BUFFER, sizeof *record, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(record))};
    ipc_arg b{IPC_KIND_INT, 4, 0}, c{IPC_KIND_INT, 4, 0};
    return qv_ipc(ORVANE_IPC_PATH, command, 3, &a, &b, &c);
}

} // namespace tool
