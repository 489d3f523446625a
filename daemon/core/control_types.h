// Control types: every action of the daemon's life and every IPC command is
// one 32-bit value. Bits 8-15 zero: a control type; otherwise a command for
// the module whose id is in bits 8-15, usually (id << 8) | n.
#pragma once

#include <stdint.h>

enum control_type : uint32_t {
    CTRL_INIT = 0,     // all: zero state
    CTRL_START = 1,    // all, with param_root: start work
    CTRL_SCHEMA = 2,   // core, which broadcasts it with param_root: register sections
    CTRL_DEFAULTS = 3, // all: configuration to defaults
    CTRL_LOAD = 4,     // core only: read the parameter file
    CTRL_LOADED = 5,   // all: fix up what was loaded
    CTRL_SAVE = 6,     // core only: write the parameter file
    CTRL_PRESAVE = 7,  // all: prepare for saving
    CTRL_STOP = 8,     // all, with param_root: undo effects before exit
    CTRL_TICK = 9,     // all: once-a-second work
};

constexpr uint32_t module_command(uint32_t id, uint32_t n) { return (id << 8) | n; }
constexpr uint32_t command_module_id(uint32_t type) { return (type >> 8) & 0xffu; }

// A module's control handler: the type, then data and two integers as the
// caller gave them. 0 = success, negative = failure, -1 for unknown types.
using control_handler = int (*)(uint32_t type, void *data, int32_t arg2, int32_t arg3);
// A module's event handler: one message of the platform's event bus.
using event_handler = int (*)(const uint8_t *message);
