// The WISP configuration-file reader over arbitrary bytes: it answers one of
// its codes, writes the output only on success, and reads nothing outside
// its buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wisp_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0; // fmemopen needs a buffer of at least one byte
    FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!in)
        return 0;
    uint8_t out[6];
    std::memset(out, 0xA5, sizeof out);
    const int result = assist::wisp_bssid_from(in, out);
    std::fclose(in);
    if (result != 0 && result != -3 && result != -4 && result != -5)
        std::abort();
    if (result != 0)
        for (uint8_t b : out)
            if (b != 0xA5)
                std::abort();
    return 0;
}
