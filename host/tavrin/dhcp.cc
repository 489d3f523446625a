// The LAN DHCP switch and the assistant mode of the simulated router.
#include <cstring>

#include "fake_hooks.h"
#include "sim/system_store.h"
#include "tavrin_dhcp.h"
#include "tavrin_mode.h"

namespace {

// Captures the struct's raw bytes as the caller passed them; a null `cfg` gives an empty byte
// list. The cast only lets the pointer fit the record, and nothing here writes through it.
tavrin_fake::fake_call record_call(const char *name, const dhcp_server_cfg *cfg)
{
    std::vector<uint8_t> bytes;
    if (cfg)
        bytes.assign(reinterpret_cast<const uint8_t *>(cfg), reinterpret_cast<const uint8_t *>(cfg) + sizeof *cfg);
    return tavrin_fake::fake_call{name, {}, {}, std::move(bytes), {const_cast<dhcp_server_cfg *>(cfg)}};
}

} // namespace

extern "C" int get_dhcp_config(dhcp_server_cfg *cfg)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return record_call("get_dhcp_config", cfg); }, &scripted))
        return scripted;
    if (!cfg)
        return -1;
    int result = 0;
    // A null `cfg` has already returned, so a simulated failure is looked for only on a call that
    // could otherwise succeed; `cfg` is then left unwritten.
    if (tavrin_sim::system_take_failure(tavrin_sim::CALL_GET_DHCP, &result))
        return result;
    *cfg = tavrin_sim::settings_load().dhcp;
    return 0;
}

extern "C" int set_dhcp_config(const dhcp_server_cfg *cfg)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return record_call("set_dhcp_config", cfg); }, &scripted))
        return scripted;
    if (!cfg)
        return -1;
    int result = 0;
    if (tavrin_sim::system_take_failure(tavrin_sim::CALL_SET_DHCP, &result))
        return result;
    // The settings are saved as a whole, so they are loaded first and only the DHCP part is
    // replaced; saving a fresh struct would reset the mode and its call count.
    tavrin_sim::system_settings s = tavrin_sim::settings_load();
    s.dhcp = *cfg;
    return tavrin_sim::settings_save(s) ? 0 : -1;
}

extern "C" int zel_set_ass_mode(int mode)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"zel_set_ass_mode", {mode}, {}, {}, {}}; },
                                    &scripted))
        return scripted;
    if (mode != ASS_MODE_NORMAL && mode != ASS_MODE_ASSISTANT)
        return -1;
    int result = 0;
    if (tavrin_sim::system_take_failure(tavrin_sim::CALL_SET_MODE, &result))
        return result;
    tavrin_sim::system_settings s = tavrin_sim::settings_load();
    s.ass_mode = mode;
    // Counts calls that got past the checks above, also when the mode stays the same; rejected
    // modes and simulated failures do not count.
    ++s.mode_calls;
    return tavrin_sim::settings_save(s) ? 0 : -1;
}
