/* The account, DHCP, mode and device service headers compile as C, with
 * their layout checks, and the public declarations have the types a C host
 * expects. */
#include "assist.h"
#include "services/device_service.h"
#include "services/wl_apply.h"
#include "tavrin_dhcp.h"
#include "tavrin_login.h"
#include "tavrin_mode.h"

/* The check works on the pointer to the function and converts nothing, so dropping a const or
   changing an int parameter stops the build. The & is needed: without it __typeof__ gives a
   function type, which never equals the pointer types listed below. */
#define SAME_TYPE(fn, type) \
    ASS_STATIC_ASSERT(__builtin_types_compatible_p(__typeof__(&fn), type), #fn " has the expected type")

SAME_TYPE(set_login_passwd, int (*)(const char *));
SAME_TYPE(get_login_passwd, int (*)(char *, int));
SAME_TYPE(set_ass_mode, int (*)(int));
SAME_TYPE(get_ass_fast_config_flag, int (*)(int *));
SAME_TYPE(set_ass_wifi_apply_immediately, int (*)(const char *));
SAME_TYPE(set_ass_wifi_defer_timer_period, int (*)(const char *, int));
SAME_TYPE(set_T5_info, int (*)(const unsigned char *, int, int));
SAME_TYPE(create_nlk_grp_socket, int (*)(void));
SAME_TYPE(wifi_change_msg_recv, int (*)(int, wifi_change_info *));
SAME_TYPE(del_nlk_grp_socket, int (*)(int));
/* This one takes an untyped pointer because it fills the whole area, while the change call below
   takes a single typed entry. */
SAME_TYPE(get_login_config, int (*)(void *));
SAME_TYPE(mod_login_config, int (*)(const login_entry *));
SAME_TYPE(get_dhcp_config, int (*)(dhcp_server_cfg *));
SAME_TYPE(set_dhcp_config, int (*)(const dhcp_server_cfg *));
SAME_TYPE(zel_set_ass_mode, int (*)(int));

ASS_STATIC_ASSERT(LOGIN_AREA_SIZE == 2160, "the login area holds 20 entries of 108 bytes");
ASS_STATIC_ASSERT(DEVICE_CMD_T5_INFO == 38, "the device record is command 38");
/* The command-line test sends 30041 as a bare number, so a changed constant has to be noticed
   here. */
ASS_STATIC_ASSERT(WL_CMD_APPLY_NOW == 30041 && WL_CMD_DEFER_PERIOD == 30040, "the apply commands");
