// The WISP configuration-file reader over arbitrary bytes: it answers one of
// its codes, writes the output only on success, reads nothing outside its
// buffers, and gives the same answer whether the bytes arrive at once or one
// at a time (as reads of any size hand them over).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wisp_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    uint8_t out[6];
    std::memset(out, 0xA5, sizeof out);
    assist::wisp_reader whole;
    whole.feed(bytes, size);
    const int result = whole.finish(out);
    if (result != 0 && result != -3 && result != -4 && result != -5)
        std::abort();
    if (result != 0)
        for (uint8_t b : out)
            if (b != 0xA5)
                std::abort();

    uint8_t again[6];
    std::memcpy(again, out, sizeof again);
    assist::wisp_reader bytewise;
    size_t at = 0;
    while (at < size && bytewise.feed(bytes + at, 1))
        ++at;
    if (bytewise.finish(again) != result || std::memcmp(again, out, sizeof out) != 0)
        std::abort();
    return 0;
}
