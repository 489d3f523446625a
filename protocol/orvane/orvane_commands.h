/* The daemon's commands, declared once: a row per module and a row per
 * command. Everything else about a command is made from its row: its number
 * (orvane_ipc.h), the rule its arguments are checked against
 * (orvane_rules.h), the list `tavrin ipc list` prints and the rows of the
 * daemon's failure sweep. A new command is one row here; a new module with
 * commands is one row of ORVANE_MODULES and its record's header beside this
 * one.
 *
 * ORVANE_MODULES(X) calls X(module, id, heading) per module: its name in the
 * command rows (ORVANE_MODULE_<module> is its id), the id its commands carry
 * in bits 8-15, and the line that heads its commands in `tavrin ipc list`.
 * CONTROL is no module: its rows are the control types, for the core and
 * every module.
 *
 * ORVANE_COMMANDS(X) calls X(module, n, name, arg, what) per command, in the
 * order of its number (id << 8) | n. `arg`, what argument 1 carries, is one of
 *   NONE          kind 4 or left out; carries nothing
 *   INT           kind 4: a 32-bit value
 *   RECORD(type)  kind 5: a buffer of at least sizeof(type) bytes
 * and `what` says what the command does or what its argument holds. No
 * command takes arguments 2 and 3: they are NONE for every one.
 *
 * Only macros: whoever expands a list includes what the expansion needs (the
 * records' headers, for RECORD). */
#ifndef ORVANE_ORVANE_COMMANDS_H
#define ORVANE_ORVANE_COMMANDS_H

/* clang-format off */
#define ORVANE_MODULES(X)                                                                                    \
    /* module    id  heading of its commands in `tavrin ipc list` */                                         \
    X(CONTROL,   0, "Control types a client may send (bits 8-15 zero); see docs/ipc.md.")                    \
    X(LED,       1, "LED schedule (\"led_ctrl\"), record led_ctrl_cfg.h.")                                   \
    X(SKYVANE,   2, "Wi-Fi credential broadcaster (\"skyvane_ctrl\"), record skyvane_cfg.h.")                \
    X(VPN_ROUTE, 3, "VPN route switches (\"vpn_route_ctrl\"), record vpn_route_cfg.h.")                      \
    X(BOA_DENY,  4, "Web-admin deny list (\"boa_deny_ctrl\"), record boa_deny_cfg.h.")

#define ORVANE_COMMANDS(X)                                                                                   \
    /* module    n  name                 argument 1                     what */                              \
    X(CONTROL,   0, ORVANE_REQ_INIT,     NONE,                          "")                                  \
    X(CONTROL,   1, ORVANE_REQ_START,    NONE,                          "")                                  \
    X(CONTROL,   2, ORVANE_REQ_SCHEMA,   NONE,                          "")                                  \
    X(CONTROL,   3, ORVANE_REQ_DEFAULTS, NONE,                          "")                                  \
    X(CONTROL,   4, ORVANE_REQ_LOAD,     NONE,                          "re-read the parameter file")        \
    X(CONTROL,   5, ORVANE_REQ_LOADED,   NONE,                          "")                                  \
    X(CONTROL,   6, ORVANE_REQ_SAVE,     NONE,                          "write the parameter file now")      \
    X(CONTROL,   7, ORVANE_REQ_PRESAVE,  NONE,                          "")                                  \
    X(CONTROL,   8, ORVANE_REQ_STOP,     NONE,                          "")                                  \
    X(CONTROL,   9, ORVANE_REQ_TICK,     NONE,                          "")                                  \
    X(LED,       0, LED_CMD_SET,         RECORD(struct led_ctrl_cfg),   "the whole record")                  \
    X(LED,       1, LED_CMD_GET,         RECORD(struct led_ctrl_cfg),   "receives the record")               \
    X(LED,       2, LED_CMD_WIRED_GET,   RECORD(int32_t),               "1 = wired-port LEDs lit, 0 = dark") \
    X(LED,       3, LED_CMD_WIRED_SET,   INT,                                                                \
      "0 = darken the wired-port LEDs, else light them")                                                     \
    X(SKYVANE,   0, SKYVANE_CMD_SET,     RECORD(struct skyvane_cfg),    "")                                  \
    X(SKYVANE,   1, SKYVANE_CMD_GET,     RECORD(struct skyvane_cfg),    "receives the record")               \
    X(VPN_ROUTE, 0, VPN_ROUTE_CMD_SET,   RECORD(struct vpn_route_cfg),  "")                                  \
    X(VPN_ROUTE, 1, VPN_ROUTE_CMD_GET,   RECORD(struct vpn_route_cfg),  "receives the record")               \
    X(BOA_DENY,  0, BOA_DENY_CMD_SET,    RECORD(struct boa_deny_cfg),   "")                                  \
    X(BOA_DENY,  1, BOA_DENY_CMD_GET,    RECORD(struct boa_deny_cfg),   "receives the record")
/* clang-format on */

#endif
