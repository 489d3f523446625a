// The simulated router's uplinks as the platform reports them.
#include <cstring>

#include "fake_hooks.h"
#include "lan_state.h"
#include "tavrin_wan.h"

extern "C" int get_wan_config(wan_config *config)
{
    int result = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                // This may run before the null check below, so a null config is described as unit
                // -1.
                return tavrin_fake::fake_call{"get_wan_config", {config ? static_cast<long long>(config->unit) : -1}, {}, {}, {config}};
            },
            &result))
        return result;
    // `unit` is the caller's input and selects the uplink; `mode` is the only field written, and
    // only on success.
    if (!config || config->unit != WAN_CONFIG_WAN1)
        return -1;
    if (tavrin_sim::lan_failure("get_wan_config", &result))
        return result;
    tavrin_sim::lan_lock lock;
    config->mode = static_cast<uint32_t>(tavrin_sim::lan_state().wan_mode);
    return 0;
}

extern "C" int get_ifip_by_uiname(const char *ui_name, ifip_info *info)
{
    int result = 0;
    if (tavrin_impl::fake_intercept(
            [&] { return tavrin_fake::fake_call{"get_ifip_by_uiname", {}, ui_name ? ui_name : "", {}, {info}}; },
            &result))
        return result;
    if (!ui_name || !info)
        return -1;
    if (tavrin_sim::lan_failure("get_ifip_by_uiname", &result))
        return result;
    // Taken before the state is read and held until return, so `info` is copied out under the
    // lock.
    tavrin_sim::lan_lock lock;
    const tavrin_sim::sim_lan_state &s = tavrin_sim::lan_state();
    const tavrin_sim::sim_uplink *u = std::strcmp(ui_name, "WAN1") == 0   ? &s.wan1
                                      : std::strcmp(ui_name, "WISP") == 0 ? &s.wisp
                                                                          : nullptr;
    // An unknown name and an uplink that is not present both give -2, which a caller can tell from
    // the -1 for null arguments.
    if (!u || !u->present)
        return -2;
    *info = u->info;
    return 0;
}
