// The kernel's routing-table dump as `tavrin route` reads it to tell whether
// a stored route is installed: any datagram, of any length, is read without
// going past it, whatever its lengths claim.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "route_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The tool receives into an aligned buffer of this size.
    alignas(8) static unsigned char datagram[16384];
    if (size > sizeof datagram)
        return 0;
    if (size)
        std::memcpy(datagram, data, size);
    static_route_rec rec{};
    rec.used = 1;
    std::strcpy(rec.type, "NET");
    std::strcpy(rec.dst, "10.9.0.0");
    std::strcpy(rec.mask, "255.255.0.0");
    std::strcpy(rec.gw, "192.0.2.254");
    bool found = false;
    tool::route_dump_part(datagram, size, rec, &found);
    return 0;
}
