// The platform's table of alive hosts as its two readers take it: the deny
// list's seeding at start and libassist's host list. The first four bytes
// are the count the platform answers (also above 256 or negative), the rest
// the area's entries.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "assist.h"
#include "boa_deny_module.h"
#include "boa_deny_state.h"
#include "module_api.h"
#include "tavrin_fake.h"
#include "tavrin_lan.h"

namespace {

const uint8_t *g_data;
size_t g_size;

bool prepared()
{
    tavrin_fake::script(
        "dump_host_alive",
        [](tavrin_fake::fake_call &call) {
            int32_t count = 0;
            if (g_size)
                std::memcpy(&count, g_data, g_size < 4 ? g_size : 4);
            const size_t body = g_size > 4 ? g_size - 4 : 0;
            if (body)
                std::memcpy(call.ptrs[0], g_data + 4, body < LAN_HOST_AREA_SIZE ? body : LAN_HOST_AREA_SIZE);
            return count;
        },
        -1);
    tavrin_fake::record(false);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = prepared();
    (void)ready;
    g_data = data;
    g_size = size;

    boa_deny_handler(CTRL_INIT, nullptr, 0, 0);
    deny_state.cfg.enable = 1;
    deny_state.cfg.ip = 0x0101a8c0;
    boa_deny_handler(CTRL_START, nullptr, 0, 0);
    if (deny_state.host_num < 0 || deny_state.host_num > BOA_DENY_HOSTS_MAX)
        std::abort();
    boa_deny_handler(CTRL_STOP, nullptr, 0, 0);
    clear_hosts();

    static ass_host_info hosts[ASS_HOST_INFO_MAX];
    const int m = get_ass_host_info(hosts, ASS_HOST_INFO_MAX);
    if (m > ASS_HOST_INFO_MAX || m == 0 || m < -3)
        std::abort();
    for (int i = 0; i < m; ++i)
        if (std::memchr(hosts[i].name, 0, sizeof hosts[i].name) == nullptr)
            std::abort(); // a name always ends
    return 0;
}
