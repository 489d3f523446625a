// The web-admin deny list module ("boa_deny_ctrl", id 4): its handlers for
// the module table.
#pragma once

#include <stdint.h>

// Control types and the commands BOA_DENY_CMD_SET and BOA_DENY_CMD_GET.
int boa_deny_handler(uint32_t type, void *data, int32_t arg2, int32_t arg3);
// Host events (group 5); -1 for a null message, else 0.
int boa_deny_event_handler(const uint8_t *message);

// The hosts the module lists (0 to 100), and a way to forget them all: for a
// process that ends, tests and benchmarks.
int boa_deny_host_count();
void clear_hosts();
