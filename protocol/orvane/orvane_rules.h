/* What each of the daemon's commands takes: the kind and least length of its
 * three arguments (struct ipc_command_rule of tavrin_ipc.h), one row per
 * command of orvane_commands.h, a record's length its sizeof. The daemon
 * hands this table to its IPC server at start; a client may check a request
 * against it before sending. A command with no row would reach the dispatch,
 * which answers it without touching its arguments; every command of the
 * list has one. */
#ifndef ORVANE_ORVANE_RULES_H
#define ORVANE_ORVANE_RULES_H

#include "orvane/boa_deny_cfg.h"
#include "orvane/led_ctrl_cfg.h"
#include "orvane/orvane_commands.h"
#include "orvane/orvane_ipc.h"
#include "orvane/skyvane_cfg.h"
#include "orvane/vpn_route_cfg.h"
#include "tavrin_ipc.h"

/* One argument's rule, from its entry in the list. An argument that carries
 * nothing is the empty integer {4, 4, 0}, so it has the integer's rule. */
/* clang-format off */
#define ORVANE_ARG_INT {IPC_KIND_INT, 4u}
#define ORVANE_ARG_NONE ORVANE_ARG_INT
#define ORVANE_ARG_RECORD(type) {IPC_KIND_BUFFER, (uint32_t)sizeof(type)}
/* clang-format on */

#define ORVANE_COMMAND_RULE(module, n, name, arg, what) \
    {name, {ORVANE_ARG_##arg, ORVANE_ARG_NONE, ORVANE_ARG_NONE}},
static const struct ipc_command_rule orvane_command_rules[] __attribute__((unused)) = {
    ORVANE_COMMANDS(ORVANE_COMMAND_RULE)};
#undef ORVANE_COMMAND_RULE

#define ORVANE_COMMAND_RULE_COUNT \
    ((uint32_t)(sizeof orvane_command_rules / sizeof orvane_command_rules[0]))

/* The first number of the LED module's range that no row has (its rows
 * number 0, 1, ...): a command no handler knows, for the checks of what the
 * daemon and a platform's IPC server do with one. */
#define ORVANE_LED_ROW(module, n, name, arg, what) +(ORVANE_MODULE_##module == ORVANE_MODULE_LED)
#define LED_CMD_UNLISTED ((uint32_t)ORVANE_COMMAND(ORVANE_MODULE_LED, 0 ORVANE_COMMANDS(ORVANE_LED_ROW)))

#endif
