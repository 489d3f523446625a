/* What each of the daemon's commands takes, one row per command: the kind
 * and least length of its three arguments (struct ipc_command_rule of
 * tavrin_ipc.h). The daemon hands this table to its IPC server at start; a
 * client may check a request against it before sending. Every command a
 * module handles has a row (a test checks it); a command with no row reaches
 * the dispatch, which answers it without touching its arguments. Adding a
 * command is one row. */
#ifndef ORVANE_ORVANE_RULES_H
#define ORVANE_ORVANE_RULES_H

#include "orvane/orvane_ipc.h"
#include "tavrin_ipc.h"

#define ORVANE_ARG_INT   \
    {                    \
        IPC_KIND_INT, 4u \
    }
#define ORVANE_ARG_BUFFER(least) \
    {                            \
        IPC_KIND_BUFFER, (least) \
    }
/* A command whose arguments are all integers (or left out). */
#define ORVANE_RULE_INTS(command)                                     \
    {                                                                 \
        (command), { ORVANE_ARG_INT, ORVANE_ARG_INT, ORVANE_ARG_INT } \
    }
/* A command whose argument 1 is a record of `least` bytes. */
#define ORVANE_RULE_RECORD(command, least)                                      \
    {                                                                           \
        (command), { ORVANE_ARG_BUFFER(least), ORVANE_ARG_INT, ORVANE_ARG_INT } \
    }

static const struct ipc_command_rule orvane_command_rules[] __attribute__((unused)) = {
    /* Control types. */
    ORVANE_RULE_INTS(ORVANE_REQ_INIT),
    ORVANE_RULE_INTS(ORVANE_REQ_START),
    ORVANE_RULE_INTS(ORVANE_REQ_SCHEMA),
    ORVANE_RULE_INTS(ORVANE_REQ_DEFAULTS),
    ORVANE_RULE_INTS(ORVANE_REQ_LOAD),
    ORVANE_RULE_INTS(ORVANE_REQ_LOADED),
    ORVANE_RULE_INTS(ORVANE_REQ_SAVE),
    ORVANE_RULE_INTS(ORVANE_REQ_PRESAVE),
    ORVANE_RULE_INTS(ORVANE_REQ_STOP),
    ORVANE_RULE_INTS(ORVANE_REQ_TICK),
    /* LED schedule (led_ctrl_cfg.h). */
    ORVANE_RULE_RECORD(LED_CMD_SET, 324u),
    ORVANE_RULE_RECORD(LED_CMD_GET, 324u),
    ORVANE_RULE_RECORD(LED_CMD_WIRED_GET, 4u),
    ORVANE_RULE_INTS(LED_CMD_WIRED_SET),
    /* Wi-Fi credential broadcaster. */
    ORVANE_RULE_RECORD(SKYVANE_CMD_SET, 44u),
    ORVANE_RULE_RECORD(SKYVANE_CMD_GET, 44u),
    /* VPN route switches. */
    ORVANE_RULE_RECORD(VPN_ROUTE_CMD_SET, 12u),
    ORVANE_RULE_RECORD(VPN_ROUTE_CMD_GET, 12u),
    /* Web-admin deny list. */
    ORVANE_RULE_RECORD(BOA_DENY_CMD_SET, 12u),
    ORVANE_RULE_RECORD(BOA_DENY_CMD_GET, 12u),
};
#define ORVANE_COMMAND_RULE_COUNT \
    ((uint32_t)(sizeof orvane_command_rules / sizeof orvane_command_rules[0]))

#endif
