// The address utilities and igd_time_is_on of the host platform: the shared
// core's (tavrin_core.h), as they are; the double neither journals nor
// scripts them.
#include "tavrin_core.h"
#include "tavrin_util.h"

extern "C" int ip_check_valid(const char *text) { return core_ip_check_valid(text); }

extern "C" uint32_t str2ip(const char *text) { return core_str2ip(text); }

extern "C" int ip_mask_set(char *dst, const char *mask) { return core_ip_mask_set(dst, mask); }

extern "C" int ip_mask_check(uint32_t addr, uint32_t mask) { return core_ip_mask_check(addr, mask); }

extern "C" int igd_time_is_on(const struct time_union *window, const struct tm *now)
{
    return core_igd_time_is_on(window, now);
}
