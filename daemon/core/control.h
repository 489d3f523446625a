// The module table and the delivery of control types and module commands.
#pragma once

#include <stdint.h>

#include "module_api.h"
#include "orvane/orvane_ipc.h"

struct module_desc {
    int32_t id; // 1..255; the module's commands carry it in bits 8-15
    const char *name;
    control_handler ctrl; // may be null
    event_handler event;  // may be null
};

// One module a row of ORVANE_MODULES (orvane/orvane_commands.h) but CONTROL.
#define MODULE_ROW(module, id, heading) +1
constexpr int MODULE_COUNT = ORVANE_MODULES(MODULE_ROW) - 1;
#undef MODULE_ROW

// The daemon's modules, in the fixed order of every broadcast
// (module_table.cc; the core's own tests bring tables of their own).
extern const module_desc module_table[MODULE_COUNT];

// The descriptor at `position` 0..MODULE_COUNT-1, null for any other position.
const module_desc *module_at(int position);
// The first descriptor whose id equals `id`, null if none.
const module_desc *module_by_id(int32_t id);

// The module id of a command: bits 8-15, 0 for a control type.
constexpr uint32_t command_module_id(uint32_t type) { return (type >> 8) & 0xffu; }

// Delivers one type: to the module named by bits 8-15, or to every module in
// table order when they are zero. Returns the (last) handler's result, 0 when
// no handler was called.
int control_dispatch(uint32_t type, void *data, int32_t arg2, int32_t arg3);
// Each module's own result in the last broadcast, by table position (0 for
// a module without a handler): the broadcast's result is the last one's.
extern int32_t broadcast_results[MODULE_COUNT];
