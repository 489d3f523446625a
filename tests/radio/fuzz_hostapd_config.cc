// hostapd's GET_CONFIG reply of one BSS, and the record made from it.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "bss_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    radio::hostapd_config c;
    if (radio::parse_hostapd_config(text, size, &c) != 0)
        return 0;
    if (c.ssid_length > radio::SSID_MAX)
        __builtin_trap();
    wl_ssid_cfg cfg;
    memset(&cfg, 0, sizeof cfg);
    radio::bss_overlay(c, &cfg);
    if (!memchr(cfg.ssid, 0, sizeof cfg.ssid))
        __builtin_trap();
    return 0;
}
