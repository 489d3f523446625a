// hostapd's ACCEPT_ACL / DENY_ACL SHOW and STA-FIRST / STA-NEXT replies.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    uint8_t list[4][6];
    // A capacity of four is soon filled by a short input. The data has no terminator, so the
    // parser must stop at size.
    const int n = radio::parse_acl_show(text, size, list, 4);
    if (n > 4 || n < -2)
        __builtin_trap();
    uint8_t mac[6];
    radio::parse_sta_address(text, size, mac);
    return 0;
}
