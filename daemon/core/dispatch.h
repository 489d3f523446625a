// Delivery of one control type or module command to the modules.
#pragma once

#include <stdint.h>

#include "control_types.h"

// Delivers one type: to the module named by bits 8-15, or to every module in
// table order when they are zero. Returns the (last) handler's result, 0 when
// no handler was called.
int control_dispatch(uint32_t type, void *data, int32_t arg2, int32_t arg3);
