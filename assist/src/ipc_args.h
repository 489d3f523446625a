// A call to a local server with three typed IPC arguments
// (services/ipc_args.h).
#pragma once

#include <stdint.h>

#include "services/ipc_args.h"
#include "tavrin_ipc.h"

namespace assist {

// qv_ipc to the server at `path`. The server's result, 0 = success.
inline int local_call(const char *path, uint32_t command, ipc_arg a1, ipc_arg a2, ipc_arg a3)
{
    return qv_ipc(path, command, 3, &a1, &a2, &a3);
}

} // namespace assist
