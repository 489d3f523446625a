// The VPN route switches ("vpn_route_ctrl", id 3): its control handler for
// the module table. The module has no event handler.
#pragma once

#include <stdint.h>

// Control types and the commands VPN_ROUTE_CMD_SET and VPN_ROUTE_CMD_GET.
int vpn_route_ctrl_handler(uint32_t type, void *data, int32_t arg2, int32_t arg3);
