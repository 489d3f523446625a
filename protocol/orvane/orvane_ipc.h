/* The daemon's own interface, as an outside client sees it: where its IPC
 * socket is, which modules it hosts and the command numbers each one owns.
 * Each module's command record has a header of its own beside this one
 * (led_ctrl_cfg.h, ...). Arguments follow the platform's typed IPC
 * convention (tavrin_ipc.h); the result of a request is the handler's. */
#ifndef ORVANE_ORVANE_IPC_H
#define ORVANE_ORVANE_IPC_H

#define ORVANE_IPC_PATH "/tmp/.orvane.ipc"
#define ORVANE_CONFIG_PATH "/app/app_config/orvane/config"
/* A parameter file that did not load, kept aside at start (owner-only). */
#define ORVANE_CONFIG_BAD_PATH ORVANE_CONFIG_PATH ".bad"

/* Control types a client may send (bits 8-15 zero); see docs/ipc.md. */
#define ORVANE_REQ_INIT 0u
#define ORVANE_REQ_START 1u
#define ORVANE_REQ_SCHEMA 2u
#define ORVANE_REQ_DEFAULTS 3u
#define ORVANE_REQ_LOAD 4u /* re-read the parameter file */
#define ORVANE_REQ_LOADED 5u
#define ORVANE_REQ_SAVE 6u /* write the parameter file now */
#define ORVANE_REQ_PRESAVE 7u
#define ORVANE_REQ_STOP 8u
#define ORVANE_REQ_TICK 9u

/* Module ids: a module's commands carry its id in bits 8-15. */
#define ORVANE_MODULE_LED 1u
#define ORVANE_MODULE_SKYVANE 2u
#define ORVANE_MODULE_VPN_ROUTE 3u
#define ORVANE_MODULE_BOA_DENY 4u
#define ORVANE_COMMAND(module, n) (((module) << 8) | (n))

/* LED schedule ("led_ctrl"), record led_ctrl_cfg.h. */
#define LED_CMD_SET 256u       /* arg 1: kind 5, 324 bytes: the whole record */
#define LED_CMD_GET 257u       /* arg 1: kind 5, 324 bytes: receives the record */
#define LED_CMD_WIRED_GET 258u /* arg 1: kind 5, 4 bytes: 1 = wired-port LEDs lit, 0 = dark */
#define LED_CMD_WIRED_SET 259u /* arg 1: kind 4: 0 = darken the wired-port LEDs, else light them */

/* Wi-Fi credential broadcaster ("skyvane_ctrl"), record skyvane_cfg.h. */
#define SKYVANE_CMD_SET 512u /* arg 1: kind 5, 44 bytes */
#define SKYVANE_CMD_GET 513u /* arg 1: kind 5, 44 bytes: receives the record */

/* VPN route switches ("vpn_route_ctrl"), record vpn_route_cfg.h. */
#define VPN_ROUTE_CMD_SET 768u /* arg 1: kind 5, 12 bytes */
#define VPN_ROUTE_CMD_GET 769u /* arg 1: kind 5, 12 bytes: receives the record */

/* Web-admin deny list ("boa_deny_ctrl"), record boa_deny_cfg.h. */
#define BOA_DENY_CMD_SET 1024u /* arg 1: kind 5, 12 bytes */
#define BOA_DENY_CMD_GET 1025u /* arg 1: kind 5, 12 bytes: receives the record */

#endif
