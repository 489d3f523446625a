// Delivery of control types and module commands.
#pragma once

#include <stdint.h>

#include "control_types.h"
#include "dispatch.h"

// The single entry point for control, also the IPC socket's handler: handles
// the core's own types (schema, load, save) and passes on the rest.
int control_entry(uint32_t type, void *data, int32_t arg2, int32_t arg3);
