// Everything a module of the daemon sees of the core; a module includes this
// header and no other core header (docs/modules.md has the recipe, and
// scripts/check-layers refuses the others).
#pragma once

#include <stdint.h>
#include <string.h>

#include "orvane/orvane_ipc.h"
#include "tavrin_param.h" // txt_list, txt_head_add, txt_add: CTRL_SCHEMA's registration

// Control types: every action of the daemon's life and every IPC command is
// one 32-bit value. Bits 8-15 zero: a control type; otherwise a command for
// the module whose id is in bits 8-15, usually (id << 8) | n. The values are
// the interface's (orvane_commands.h): CTRL_* are the daemon's names of the
// ORVANE_REQ_* a client sends.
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

// A module's control handler: the type, then data and two integers as the
// caller gave them. 0 = success, negative = failure, -1 for unknown types.
using control_handler = int (*)(uint32_t type, void *data, int32_t arg2, int32_t arg3);
// A module's event handler: one message of the platform's event bus.
using event_handler = int (*)(const uint8_t *message);

// The daemon's single control entry, also the IPC socket's handler: the
// core's own types (schema, load, save) it handles, the other control types
// it broadcasts, commands it passes to their module. A module calls it to
// save at once (control_entry(CTRL_SAVE, nullptr, 0, 0)).
int control_entry(uint32_t type, void *data, int32_t arg2, int32_t arg3);

// Seconds since boot as of the latest tick: modules time their intervals by it.
extern uint32_t uptime_now;

// Unsaved changes: a module adds 1 per changed setting (config_changed), the
// next automatic save writes the file.
extern int32_t config_dirty;
inline void config_changed() { config_dirty += 1; }

// The 32-bit word at byte `offset` of an event message, in native order;
// the message is an 8192-byte buffer, so any offset the platform's event
// layouts name lies inside it.
inline uint32_t event_word(const uint8_t *message, uint32_t offset)
{
    uint32_t word;
    memcpy(&word, message + offset, sizeof word);
    return word;
}

// A module's section of the parameter file, declared as tables beside the
// code that reads the record; config_register makes the platform calls.
//
// One key: its name in the file, its type (TXT_TYPE_*) and width, and where
// it lies in an element. A key of type CONFIG_WINDOW stands for the four keys
// of a time_union ("window.enabled", ...), which the platform names.
struct config_key {
    const char *name;
    uint32_t type;
    uint32_t width;
    uint32_t offset;
};
constexpr uint32_t CONFIG_WINDOW = 0x100;

struct config_keys {
    const config_key *first;
    uint32_t count;
};
template <uint32_t n>
constexpr config_keys keys_of(const config_key (&keys)[n]) { return {keys, n}; }

// One section: `count` elements of `size` bytes, element 0 at `data_offset`
// in the module's record; `attr` and `set_default` are kept on its txt_head.
// A section may have one child section over the same record. A row names
// its fields (`.name = "led_control", .count = 1, ...`); those it leaves out
// are 0 or null.
struct config_section {
    const char *name;
    uint32_t count;
    uint32_t size;
    uint32_t data_offset = 0;
    uint32_t attr = 0;
    txt_default_fn set_default = nullptr;
    config_keys keys;
    const config_section *child = nullptr;
};

// Registers `section` over `record` under `parent` (CTRL_SCHEMA's data): the
// section and its child first (txt_head_add), then on each its attributes
// and keys (txt_add, igd_time_union_param_init, whose results are not
// looked at). 0, or -1 for a null list or a section the platform refused.
int config_register(txt_list *parent, void *record, const config_section &section);
