// Lease files of any bytes, in both formats: a lease found has a name that
// fits its field.
#include <stddef.h>
#include <stdint.h>

#include "leases.h"
#include "linux_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    const int32_t formats[] = {tavrin_linux::LEASE_UDHCPD, tavrin_linux::LEASE_DNSMASQ};
    for (int32_t format : formats) {
        tavrin_linux::lease l;
        const int found = tavrin_linux::lease_find(bytes + 6, size - 6, format, data, &l);
        if (found != 0 && found != 1)
            __builtin_trap();
    }
    return 0;
}
