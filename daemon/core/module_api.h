// Everything a module of the daemon sees of the core; a module includes this
// header and no other core header (docs/modules.md has the recipe).
#pragma once

#include <stdint.h>

#include "control_types.h" // CTRL_*, control_handler, event_handler
#include "tavrin_param.h"  // txt_list, txt_head_add, txt_add: CTRL_SCHEMA's registration

// Seconds since boot as of the latest tick: modules time their intervals by it.
extern uint32_t uptime_now;

// Unsaved changes: a module adds 1 per changed setting (config_changed), the
// next automatic save writes the file.
extern int32_t config_dirty;
inline void config_changed() { config_dirty += 1; }

// The daemon's single control entry, for a module that must save at once
// (control_entry(CTRL_SAVE, nullptr, 0, 0)) or send itself a control type.
int control_entry(uint32_t type, void *data, int32_t arg2, int32_t arg3);
