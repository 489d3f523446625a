// Fuzz target: any bytes as the login area get_login_config fills, with any
// count (the first 4 bytes), read and changed through the password calls.
#include <cstdint>
#include <cstring>

#include "assist.h"
#include "tavrin_fake.h"
#include "tavrin_login.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tavrin_fake::reset(); // no answer scripted for one input is left for the next
    int32_t count = 0;
    if (size >= 4) {
        std::memcpy(&count, data, 4);
        data += 4;
        size -= 4;
    }
    const size_t n = size < LOGIN_AREA_SIZE ? size : LOGIN_AREA_SIZE;
    tavrin_fake::script(
        "get_login_config", [data, n, count](tavrin_fake::fake_call &call) {
            if (n > 0)
                std::memcpy(call.ptrs[0], data, n);
            return static_cast<int>(count);
        },
        2);
    tavrin_fake::fail("mod_login_config", 0);
    char buf[80];
    std::memset(buf, 0x5a, sizeof buf);
    const int got = get_login_passwd(buf, sizeof buf);
    if (got == 0 && std::memchr(buf, 0, LOGIN_PASSWD_SIZE + 1) == nullptr)
        __builtin_trap(); // at most 65 characters and a NUL
    const int set = set_login_passwd("fuzz");
    if (got != set)
        __builtin_trap(); // both find the same administrator, or fail alike
    return 0;
}
