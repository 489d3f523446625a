/* The typed arguments of an IPC request (struct ipc_arg, tavrin_ipc.h) as
 * every client of the daemon and of the platform services builds them:
 * kind 4, a 32-bit integer by value ({4, 4, 0} is the empty argument), and
 * kind 5, a buffer, which holds the server's reply after a successful call. */
#ifndef SERVICES_IPC_ARGS_H
#define SERVICES_IPC_ARGS_H

#include <stdint.h>

#include "tavrin_ipc.h"

static inline struct ipc_arg ipc_int_arg(uint32_t value)
{
    struct ipc_arg a = {IPC_KIND_INT, 4, value};
    return a;
}

static inline struct ipc_arg ipc_buffer_arg(const void *buffer, uint32_t size)
{
    struct ipc_arg a = {IPC_KIND_BUFFER, size, (ipc_word)(uintptr_t)buffer};
    return a;
}

#endif
