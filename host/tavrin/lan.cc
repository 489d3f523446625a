// The simulated router's LAN host table as the platform reports it.
#include "fake_hooks.h"
#include "sim/lan_hosts.h"
#include "lan_state.h"
#include "tavrin_lan.h"

extern "C" int dump_host_alive(void *area)
{
    int result = 0;
    // A scripted answer wins over the null check below, so a test sees calls with a null area as
    // well.
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"dump_host_alive", {}, {}, {}, {area}}; },
                                    &result))
        return result;
    if (!area)
        return -1;
    if (tavrin_sim::lan_failure("dump_host_alive", &result))
        return result;
    // The area comes without a size, so the caller must provide room for the entries written.
    return tavrin_sim::lan_hosts_alive(static_cast<lan_host_entry *>(area));
}

extern "C" int dump_host_info(uint32_t ip, lan_host_entry *entry)
{
    int result = 0;
    if (tavrin_impl::fake_intercept(
            [&] { return tavrin_fake::fake_call{"dump_host_info", {static_cast<long long>(ip)}, {}, {}, {entry}}; },
            &result))
        return result;
    if (!entry)
        return -1;
    // A failure set up in the simulation is returned before the table is looked at, whatever the
    // address.
    if (tavrin_sim::lan_failure("dump_host_info", &result))
        return result;
    return tavrin_sim::lan_host_entry_of(ip, entry) ? 0 : -1;
}
