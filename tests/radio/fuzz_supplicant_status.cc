// wpa_supplicant's STATUS reply, and the WISP file written from it.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "wisp_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    radio::supplicant_status s;
    if (radio::parse_supplicant_status(text, size, &s) != 0)
        return 0;
    radio::station_network net;
    memset(&net, 0, sizeof net);
    net.ssid_length = 1;
    char buf[512];
    radio::text_out out;
    radio::out_init(&out, buf, sizeof buf);
    radio::out_wisp_config(&out, &net, &s);
    // Nothing the reply holds can start an item of its own.
    if (radio::out_ok(&out) && strstr(buf, "wpa_state=") && strstr(strstr(buf, "wpa_state="), "enable="))
        __builtin_trap();
    return 0;
}
