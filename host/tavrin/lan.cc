// The simulated router's LAN host table as the platform reports it.
// Placeholder until the simulated hosts exist: no host is known.
#include "fake_hooks.h"
#include "tavrin_lan.h"

extern "C" int dump_host_alive(void *area)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::Call{"dump_host_alive", {}, {}, {}, {area}}; },
                                    &scripted))
        return scripted;
    return 0;
}

extern "C" int dump_host_info(uint32_t ip, lan_host_entry *entry)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] { return tavrin_fake::Call{"dump_host_info", {static_cast<long long>(ip)}, {}, {}, {entry}}; },
            &scripted))
        return scripted;
    return -1;
}
