#include "module_table.h"

#include "boa_deny/boa_deny_module.h"
#include "led/led_module.h"

const module_desc module_table[MODULE_COUNT] = {
    {1, "led_ctrl", led_ctrl_handler, led_event_handler},
    {2, "skyvane_ctrl", nullptr, nullptr},
    {3, "vpn_route_ctrl", nullptr, nullptr},
    {4, "boa_deny_ctrl", boa_deny_handler, boa_deny_event_handler},
};
