// The SSID records of the simulated wireless service. Placeholder until the
// simulated SSIDs exist: every read fails.
#include "fake_hooks.h"
#include "tavrin_wireless.h"

extern "C" int wl_get_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] { return tavrin_fake::Call{"wl_get_ssid", {band, ssid}, {}, {}, {cfg}}; }, &scripted))
        return scripted;
    return -1;
}
