// Serving a radio service's socket: the typed IPC of the platform, seen
// from the server with every argument as the client sent it.
//
// The platform's own server (kw_ipcserver_init2) hands a handler only its
// first argument as an address and the other two as 32-bit integers, but the
// wireless, AP timer and WISP services take buffers in their second and
// third arguments (the radio block, the schedule table, the MAC filter
// block, the WISP radio record). These two calls are the one place where a
// service program meets an IPC server: the shared core's (linked into the
// program), the one the platform library's own server is made of.
#pragma once

#include <stdint.h>

#include "tavrin_ipc.h"

namespace radio {

// A request: the command and its three arguments; a kind-5 value is the
// address of the server's copy of the buffer (at least IPC_MIN_HANDLER_COPY
// bytes), which goes back to the client. The result is the client's.
typedef int (*request_fn)(void *context, uint32_t command, ipc_arg *args);

// Opens the listening socket at `path` (owner-only, a stale socket
// replaced); the descriptor to wait on, or -1.
int service_listen(const char *path);

// Serves at most one request that has arrived; never waits. 0 = served.
// A request whose bytes are late is held by the server and answered by a
// later call within its deadline (200 ms), so a service waits on
// `listen_fd` for at most 50 ms between calls.
int service_serve(int listen_fd, request_fn handler, void *context);

} // namespace radio
