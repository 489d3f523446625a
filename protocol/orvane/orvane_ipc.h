/* The daemon's own interface, as an outside client sees it: where its IPC
 * socket is, which modules it hosts and the command numbers each one owns.
 * The commands are declared in orvane_commands.h; each module's command
 * record has a header of its own beside this one (led_ctrl_cfg.h, ...).
 * Arguments follow the platform's typed IPC convention (tavrin_ipc.h); the
 * result of a request is the handler's. */
#ifndef ORVANE_ORVANE_IPC_H
#define ORVANE_ORVANE_IPC_H

#include "orvane/orvane_commands.h"
#include "tavrin_abi.h"

#define ORVANE_IPC_PATH "/tmp/.orvane.ipc"
#define ORVANE_CONFIG_PATH "/app/app_config/orvane/config"
/* Where the daemon keeps aside what it must not read or save over at the
 * parameter file's path (a file that did not load, not a regular file, what
 * a failed save left): the first name, or the second when the first cannot
 * take it (docs/parameter-file.md). */
#define ORVANE_CONFIG_BAD_PATH ORVANE_CONFIG_PATH ".bad"
#define ORVANE_CONFIG_BAD_SECOND_PATH ORVANE_CONFIG_BAD_PATH ".1"

#define ORVANE_COMMAND(module, n) (((module) << 8) | (n))

/* In C++ the numbers are unsigned 32-bit, as the command word on the wire;
 * in C they are int constants of the same values. */
#ifdef __cplusplus
#define ORVANE_NUMBERS : uint32_t
#else
#define ORVANE_NUMBERS
#endif

/* Module ids, ORVANE_MODULE_LED and so on: a module's commands carry its id
 * in bits 8-15; ORVANE_MODULE_CONTROL (0) marks the control types. */
#define ORVANE_MODULE_ID(module, id, heading) ORVANE_MODULE_##module = (id),
enum orvane_module ORVANE_NUMBERS { ORVANE_MODULES(ORVANE_MODULE_ID) };
#undef ORVANE_MODULE_ID

/* Command numbers, (module id << 8) | n: ORVANE_REQ_* for the control types
 * (see docs/ipc.md), LED_CMD_SET and the other modules' commands. */
#define ORVANE_COMMAND_NUMBER(module, n, name, arg, what) \
    name = ORVANE_COMMAND(ORVANE_MODULE_##module, (n)),
enum orvane_command ORVANE_NUMBERS { ORVANE_COMMANDS(ORVANE_COMMAND_NUMBER) };
#undef ORVANE_COMMAND_NUMBER

#endif
