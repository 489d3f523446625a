/* The WISP records keep their layout when compiled as C (the checks in the
 * headers run at compile time), and the two functions have the types a C
 * host expects. */
#include "assist.h"
#include "services/wisp.h"

#define SAME_TYPE(fn, type) \
    ASS_STATIC_ASSERT(__builtin_types_compatible_p(__typeof__(&fn), type), #fn " has the expected type")

SAME_TYPE(set_ass_wisp_conf, int (*)(const ass_wisp_conf *));
SAME_TYPE(get_ass_wisp_bssid, int (*)(uint8_t *));

int wisp_abi_checked_in_c(void)
{
    return (int)(sizeof(ass_wisp_conf) + sizeof(struct wisp_ssid_rec) + sizeof(struct wisp_radio_rec));
}
