// wpa_supplicant's SCAN_RESULTS reply.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    radio::scan_entry e[3];
    const int n = radio::parse_scan_results(text, size, e, 3);
    // The second bound keeps this loop inside the array whatever count the parser returns; each
    // stored name length must respect SSID_MAX.
    for (int i = 0; i < n && i < 3; ++i)
        if (e[i].ssid_length > radio::SSID_MAX)
            __builtin_trap();
    return 0;
}
