/*
 * Ties each module's id and name to its control and event handlers.
 */
#include "control.h"

#include "boa_deny_module.h"
#include "led_module.h"
#include "skyvane_module.h"
#include "vpn_route_module.h"

// Rows must match MODULE_COUNT: an extra one fails to compile, a missing one leaves a zeroed
// descriptor.
const module_desc module_table[MODULE_COUNT] = {
    {ORVANE_MODULE_LED, "led_ctrl", led_ctrl_handler, led_event_handler},
    {ORVANE_MODULE_SKYVANE, "skyvane_ctrl", skyvane_ctrl_handler, skyvane_event_handler},
    {ORVANE_MODULE_VPN_ROUTE, "vpn_route_ctrl", vpn_route_ctrl_handler, nullptr},
    {ORVANE_MODULE_BOA_DENY, "boa_deny_ctrl", boa_deny_handler, boa_deny_event_handler},
};
