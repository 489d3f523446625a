// The body of a simulated service's own program (wireless-sim,
// ap-timer-sim): it listens at `path`, prints "<name>: listening on <path>"
// once it serves (tests and scripts wait for that line), serves `handler`
// until SIGTERM or SIGINT and then removes its socket.
#pragma once

#include "tavrin_host.h"

namespace tavrin_sim {

// The program's exit status: 0 after a stop signal, 1 when it cannot listen.
int serve_program(const char *name, const char *path, tavrin_host::service_handler_fn handler, void *context);

} // namespace tavrin_sim
