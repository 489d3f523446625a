// The server of the typed IPC inside the core (ipc_server.cc): one per
// listening socket, for the service programs' servers and the daemon's
// (ipc_control_server.cc). Kept apart from the platform's own object
// g_ipcserver_sock, so that a program that links the core for a server of
// its own beside a libtavrin.so defines none of the library's objects.
#pragma once

#include "tavrin_core.h"

namespace core {

struct server;

// A server of `listen_fd` with its own memory; null when it cannot start.
server *server_open(int listen_fd, core_service_handler handler, void *context);
// Drops its connections, closes its descriptors (not `listen_fd`), frees it.
void server_close(server *s);
// The descriptor to wait on after the latest step.
int server_wait_fd(const server *s);
// One step (core_service_serve_one's): 0 = a request was answered.
int server_step(server *s);

} // namespace core
