// The daemon's four modules, in the fixed order of every broadcast.
#pragma once

#include <stdint.h>

#include "control_types.h"

struct module_desc {
    int32_t id; // 1..255; the module's commands carry it in bits 8-15
    const char *name;
    control_handler ctrl; // may be null
    event_handler event;  // may be null
};

constexpr int MODULE_COUNT = 4;

extern const module_desc module_table[MODULE_COUNT];

// The descriptor at `position` 0..3, null for any other position.
const module_desc *module_at(int position);
// The first descriptor whose id equals `id`, null if none.
const module_desc *module_by_id(int32_t id);
