// The assistant mode, which also switches the LAN DHCP server (off in the
// assistant mode 1, on in the ordinary mode 0), and the quick-setup state.
#include <string.h>

#include "assist.h"
#include "tavrin_dhcp.h"
#include "tavrin_mode.h"
#include "tavrin_setup.h"

extern "C" ASS_API int set_ass_mode(int mode)
{
    if (mode != ASS_MODE_ASSISTANT && mode != ASS_MODE_NORMAL)
        return 0;
    // Mode 1 fails with -1 to -3, mode 0 with -4 to -6, step for step.
    const int base = mode == ASS_MODE_ASSISTANT ? 0 : -3;
    const bool server_on = mode == ASS_MODE_NORMAL;
    dhcp_server_cfg cfg;
    memset(&cfg, 0, sizeof cfg);
    if (get_dhcp_config(&cfg) != 0)
        return base - 1;
    if ((cfg.enable != 0) != server_on) {
        cfg.enable = server_on ? 1 : 0;
        if (set_dhcp_config(&cfg) != 0)
            return base - 2;
    }
    // A failure here leaves the DHCP switch as just set: the platform's mode
    // call is what failed, not the switch.
    if (zel_set_ass_mode(mode) != 0)
        return base - 3;
    return 0;
}

extern "C" ASS_API int get_ass_fast_config_flag(int *flag)
{
    if (!flag)
        return -1;
    // The platform answers whether the quick setup is still pending; the
    // host wants to know whether it is finished.
    *flag = zel_have_fast_config() == 0 ? 1 : 0;
    return 0;
}
