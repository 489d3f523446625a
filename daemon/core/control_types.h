// Control types: every action of the daemon's life and every IPC command is
// one 32-bit value. Bits 8-15 zero: a control type; otherwise a command for
// the module whose id is in bits 8-15, usually (id << 8) | n. The values are
// the interface's (orvane_commands.h): CTRL_* are the daemon's names of the
// ORVANE_REQ_* a client sends.
#pragma once

#include <cstdint>

#include "orvane/orvane_ipc.h"

enum control_type : uint32_t {
    CTRL_INIT = ORVANE_REQ_INIT,         // all: zero state
    CTRL_START = ORVANE_REQ_START,       // all, with param_root: start work
    CTRL_SCHEMA = ORVANE_REQ_SCHEMA,     // core, which broadcasts it with param_root: register sections
    CTRL_DEFAULTS = ORVANE_REQ_DEFAULTS, // all: configuration to defaults
    CTRL_LOAD = ORVANE_REQ_LOAD,         // core only: read the parameter file
    CTRL_LOADED = ORVANE_REQ_LOADED,     // all: fix up what was loaded
    CTRL_SAVE = ORVANE_REQ_SAVE,         // core only: write the parameter file
    CTRL_PRESAVE = ORVANE_REQ_PRESAVE,   // all: prepare for saving
    CTRL_STOP = ORVANE_REQ_STOP,         // all, with param_root: undo effects before exit
    CTRL_TICK = ORVANE_REQ_TICK,         // all: once-a-second work
};

constexpr uint32_t command_module_id(uint32_t type) { return (type >> 8) & 0xffu; }

// A module's control handler: the type, then data and two integers as the
// caller gave them. 0 = success, negative = failure, -1 for unknown types.
using control_handler = int (*)(uint32_t type, void *data, int32_t arg2, int32_t arg3);
// A module's event handler: one message of the platform's event bus.
using event_handler = int (*)(const uint8_t *message);
