// Domestic-list lines: any bytes split and checked without reading past the
// line, and a line taken as good is a dotted address with a netmask of 0-32
// bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "static_route.h"
#include "tavrin_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char line[DOMESTIC_LINE_MAX + 1];
    size_t n = size < DOMESTIC_LINE_MAX ? size : DOMESTIC_LINE_MAX;
    if (n > 0)
        std::memcpy(line, data, n);
    line[n] = '\0';
    char addr[64], bits[64], mask[64];
    int r = domestic_line_parse(line, addr, bits, mask);
    if (r == 0) {
        if (ip_check_valid(addr) != 0 || ip_check_valid(mask) != 0)
            std::abort();
        char network[32];
        std::memcpy(network, addr, std::strlen(addr) + 1);
        int prefix = ip_mask_set(network, mask);
        if (prefix < 0 || prefix > 32 || ip_check_valid(network) != 0)
            std::abort();
    } else if (r != 1 && r != 2) {
        std::abort();
    }
    return 0;
}
