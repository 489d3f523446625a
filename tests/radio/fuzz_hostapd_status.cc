// hostapd's STATUS reply: parsed whole or refused, every field in bounds.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    radio::hostapd_status s;
    if (radio::parse_hostapd_status(text, size, &s) == 0 &&
        (s.bss_count < 0 || s.bss_count > radio::MAX_BSS || !memchr(s.state, 0, sizeof s.state)))
        __builtin_trap();
    return 0;
}
