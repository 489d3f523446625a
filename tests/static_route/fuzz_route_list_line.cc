// Domestic-list lines: any bytes (NULs too) split and checked without
// reading past the line, and a line taken as good is a dotted address with
// 0-32 mask bits whose destination is that address.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "static_route.h"
#include "tavrin_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the line's size, so a read past it is caught.
    std::vector<char> line(data, data + size);
    domestic_line out;
    const int r = domestic_line_parse(line.data(), line.size(), &out);
    if (std::memchr(out.addr, '\0', sizeof out.addr) == nullptr ||
        std::memchr(out.bits, '\0', sizeof out.bits) == nullptr)
        std::abort();
    if (r == 0) {
        if (size > DOMESTIC_LINE_MAX || ip_check_valid(out.addr) != 0 || out.dst != str2ip(out.addr) ||
            out.mask_bits < 0 || out.mask_bits > 32)
            std::abort();
    } else if (r != 1 && r != 2) {
        std::abort();
    }
    return 0;
}
