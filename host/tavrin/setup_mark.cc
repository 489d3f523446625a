// The quick-setup mark of the host platform, kept by the simulated wireless
// service (wireless-sim) so that every process of a sandbox sees the same
// mark; journalled and scriptable through the test double.
#include "fake_hooks.h"
#include "services/ipc_args.h"
#include "services/wl_ssid_service.h"
#include "tavrin_setup.h"

namespace {

int setup_call(uint32_t command)
{
    ipc_arg a = ipc_int_arg(0), b = ipc_int_arg(0), c = ipc_int_arg(0);
    return ipc_clientcall(1, command, 3, &a, &b, &c);
}

} // namespace

extern "C" int zel_have_fast_config(void)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"zel_have_fast_config", {}, {}, {}, {}}; },
                                    &scripted))
        return scripted;
    const int result = setup_call(WL_SSID_CMD_SETUP_GET);
    return result > 0 ? 1 : 0;
}

extern "C" int zel_set_fast_config_done(void)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"zel_set_fast_config_done", {}, {}, {}, {}}; },
                                    &scripted))
        return scripted;
    const int result = setup_call(WL_SSID_CMD_SETUP_DONE);
    return result == 0 ? 0 : (result < 0 ? result : -1);
}
