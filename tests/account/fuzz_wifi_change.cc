// Fuzz target: any bytes as the event message that wifi_change_msg_recv
// receives (at most its 1024-byte buffer), with and without an out record.
#include <cstdint>
#include <cstring>

#include "assist.h"
#include "tavrin_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (tavrin_fake::reset(), true);
    (void)ready;
    tavrin_fake::clear_calls();
    const size_t n = size < 1024 ? size : 1024;
    tavrin_fake::script(
        "nlk_msg_recv", [data, n](tavrin_fake::fake_call &call) {
            if (n > 0)
                std::memcpy(call.ptrs[1], data, n);
            return static_cast<int>(n);
        },
        2);
    wifi_change_info info{};
    const int result = wifi_change_msg_recv(3, &info);
    if (result != 0 && result != 1)
        __builtin_trap();
    if (result == 1 && info.band != 0 && info.band != 1)
        __builtin_trap();
    if (wifi_change_msg_recv(3, nullptr) != result)
        __builtin_trap();
    return 0;
}
