// The minimal library's readers of /proc/net/arp and /proc/net/route lines:
// any bytes, as one line (the readers see one fgets line each), cut at the
// first NUL.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include "minimal.h"
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char line[256];
    const size_t n = size < sizeof line - 1 ? size : sizeof line - 1;
    if (n)
        std::memcpy(line, data, n);
    line[n] = '\0';
    lan_host_entry entry;
    std::memset(&entry, 0xa5, sizeof entry);
    if (minimal_arp_entry(line, &entry) == 1 && entry.reserved_0 != 0)
        __builtin_trap(); // a parsed entry is zeroed but for its address and hardware address
    uint32_t gateway = 0x12345678u;
    if (minimal_route_gateway(line, "eth0", &gateway) == 0 && gateway != 0x12345678u)
        __builtin_trap(); // no default route through eth0: nothing written
    return 0;
}
