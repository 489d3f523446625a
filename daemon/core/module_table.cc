#include "module_table.h"

const module_desc module_table[MODULE_COUNT] = {
    {1, "led_ctrl", nullptr, nullptr},
    {2, "skyvane_ctrl", nullptr, nullptr},
    {3, "vpn_route_ctrl", nullptr, nullptr},
    {4, "boa_deny_ctrl", nullptr, nullptr},
};

const module_desc *module_at(int position)
{
    if (position < 0 || position >= MODULE_COUNT)
        return nullptr;
    return &module_table[position];
}

const module_desc *module_by_id(int32_t id)
{
    for (const module_desc &m : module_table)
        if (m.id == id)
            return &m;
    return nullptr;
}
