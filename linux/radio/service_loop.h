// The main loop every radio service program shares: its settings from the
// platform's configuration file, its socket, its periodic work and a clean
// stop at SIGTERM or SIGINT.
#pragma once

#include "radio_settings.h"
#include "service_socket.h"

namespace radio {

struct service_program {
    const char *name;     // for its console lines
    const char *path;     // the socket it serves
    request_fn handler;   // one request
    void (*tick)(void *); // its periodic work, every `tick_ms` (null: none)
    void (*stop)(void *); // after the last request (null: nothing)
    void *context;
    int tick_ms;
};

// The configuration: the platform's file (LINUX_CONFIG_PATH), or the one of
// "--config FILE" (for tests and trials; the platform library in the same
// process still reads its own). False (after a message) for another command
// line or a file it cannot take.
bool program_settings(int argc, char **argv, const char *name, tavrin_linux::linux_config *c);

// Serves until SIGTERM or SIGINT; the program's exit status (1 when its
// socket cannot be opened). Prints "NAME: listening on PATH" once it serves.
int run_service(const service_program &program);

// The request's argument `i` as a buffer of exactly `length` bytes, or null.
void *buffer_arg(const ipc_arg *args, int i, uint32_t length);
// The request's argument `i` as an integer of kind 4, or false.
bool int_arg(const ipc_arg *args, int i, int32_t *value);

} // namespace radio
