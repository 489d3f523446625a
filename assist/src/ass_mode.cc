// The assistant mode, which also switches the LAN DHCP server (off in the
// assistant mode 1, on in the ordinary mode 0), and the quick-setup state.
#include <string.h>

#include "assist.h"
#include "results.h"
#include "tavrin_dhcp.h"
#include "tavrin_mode.h"
#include "tavrin_setup.h"

namespace {

// Each mode fails with its own three codes, step for step.
struct mode_failures {
    int dhcp_unread;
    int dhcp_unwritten;
    int mode_failed;
};

} // namespace

extern "C" ASS_API int set_ass_mode(int mode)
{
    using namespace set_ass_mode_result;
    if (mode != ASS_MODE_ASSISTANT && mode != ASS_MODE_NORMAL)
        return 0;
    const mode_failures fails = mode == ASS_MODE_ASSISTANT
                                    ? mode_failures{ASSISTANT_DHCP_UNREAD, ASSISTANT_DHCP_UNWRITTEN, ASSISTANT_MODE_FAILED}
                                    : mode_failures{NORMAL_DHCP_UNREAD, NORMAL_DHCP_UNWRITTEN, NORMAL_MODE_FAILED};
    const bool server_on = mode == ASS_MODE_NORMAL;
    dhcp_server_cfg cfg;
    memset(&cfg, 0, sizeof cfg);
    if (get_dhcp_config(&cfg) != 0)
        return fails.dhcp_unread;
    if ((cfg.enable != 0) != server_on) {
        cfg.enable = server_on ? 1 : 0;
        if (set_dhcp_config(&cfg) != 0)
            return fails.dhcp_unwritten;
    }
    // A failure here leaves the DHCP switch as just set: the platform's mode
    // call is what failed, not the switch.
    if (zel_set_ass_mode(mode) != 0)
        return fails.mode_failed;
    return 0;
}

extern "C" ASS_API int get_ass_fast_config_flag(int *flag)
{
    if (!flag)
        return get_ass_fast_config_flag_result::NULL_ARGUMENT;
    // The platform answers whether the quick setup is still pending; the
    // host wants to know whether it is finished.
    *flag = zel_have_fast_config() == 0 ? 1 : 0;
    return 0;
}
