// Host events as the deny list reads them: any bytes, placed in the main
// loop's zeroed 8192-byte buffer, against a small host table with the
// module on. The list never exceeds 100 nodes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "boa_deny_module.h"
#include "boa_deny_state.h"
#include "module_api.h"
#include "tavrin_host_lan.h"

namespace {

bool prepared()
{
    tavrin_host::lan_reset();
    for (uint32_t n = 1; n <= 8; ++n) {
        tavrin_host::lan_host_record h;
        h.name = "fuzz";
        h.mac[5] = static_cast<uint8_t>(n);
        h.ip = n; // the event's address word picks among these
        h.state_bits = n % 2 ? 1u << 3 : 0;
        tavrin_host::lan_host_add(h);
    }
    boa_deny_handler(CTRL_INIT, nullptr, 0, 0);
    boa_deny_handler(CTRL_START, nullptr, 0, 0);
    boa_deny_cfg on{1, 0, 1};
    boa_deny_handler(BOA_DENY_CMD_SET, &on, 0, 0);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = prepared();
    static uint8_t message[8192];
    (void)ready;
    std::memset(message, 0, sizeof message);
    if (size)
        std::memcpy(message, data, size < sizeof message ? size : sizeof message);
    boa_deny_event_handler(message);
    uptime_now += 900;
    boa_deny_handler(CTRL_TICK, nullptr, 0, 0);
    if (deny_state.host_num < 0 || deny_state.host_num > BOA_DENY_HOSTS_MAX)
        std::abort();
    return 0;
}
