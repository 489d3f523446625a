#include "module_table.h"

#include "boa_deny/boa_deny_module.h"
#include "led/led_module.h"
#include "skyvane/skyvane_module.h"
#include "vpn_route/vpn_route_module.h"

const module_desc module_table[MODULE_COUNT] = {
    {1, "led_ctrl", led_ctrl_handler, led_event_handler},
    {2, "skyvane_ctrl", skyvane_ctrl_handler, skyvane_event_handler},
    {3, "vpn_route_ctrl", vpn_route_ctrl_handler, nullptr},
    {4, "boa_deny_ctrl", boa_deny_handler, boa_deny_event_handler},
};
