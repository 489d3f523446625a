#include "control.h"

#include "boa_deny_module.h"
#include "led_module.h"
#include "skyvane_module.h"
#include "vpn_route_module.h"

constexpr module_desc module_table[MODULE_COUNT] = {
    {ORVANE_MODULE_LED, "led_ctrl", led_ctrl_handler, nullptr},
    {ORVANE_MODULE_SKYVANE, "skyvane_ctrl", skyvane_ctrl_handler, skyvane_event_handler},
    {ORVANE_MODULE_VPN_ROUTE, "vpn_route_ctrl", vpn_route_ctrl_handler, nullptr},
    {ORVANE_MODULE_BOA_DENY, "boa_deny_ctrl", boa_deny_handler, boa_deny_event_handler},
};

namespace {

constexpr bool has_row(int32_t id)
{
    for (const module_desc &m : module_table) {
        if (m.id == id)
            return true;
    }
    return false;
}

// A module row without its table row would leave an empty descriptor.
#define TABLE_ROW(module, id, heading) \
    static_assert((id) == 0 || has_row(id), "module " #module " has no row in module_table");
ORVANE_MODULES(TABLE_ROW)
#undef TABLE_ROW

} // namespace
