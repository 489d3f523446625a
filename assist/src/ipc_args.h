// Typed IPC arguments as the platform's calls take them, and a call to a
// local server with three of them.
#pragma once

#include <stdint.h>

#include "tavrin_ipc.h"

namespace assist {

// Kind 4: a 32-bit integer by value; {4, 4, 0} is the empty argument.
inline ipc_arg int_arg(uint32_t value) { return ipc_arg{IPC_KIND_INT, 4, value}; }

// Kind 5: a buffer, which holds the server's reply after a successful call.
inline ipc_arg buffer_arg(void *buffer, uint32_t size)
{
    return ipc_arg{IPC_KIND_BUFFER, size, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(buffer))};
}

// qv_ipc to the server at `path`. The server's result, 0 = success.
inline int local_call(const char *path, uint32_t command, ipc_arg a1, ipc_arg a2, ipc_arg a3)
{
    return qv_ipc(path, command, 3, &a1, &a2, &a3);
}

} // namespace assist
