// Fuzz target: the Wi-Fi settings read over whatever the platform answers:
// an SSID record with unterminated texts and any codes, dump counts out of
// range, 32-byte host names, a failing schedule service. Every text of the
// result must end inside its field, and mac_num stays 1-32 or as it was.
//
// Input: wl_ssid_cfg (388 bytes), black and white dump results (int32
// each), a host name (32 bytes), the schedule result and hold byte; missing
// bytes are zero.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "assist.h"
#include "services/wl_security_names.h"
#include "tavrin_fake.h"
#include "tavrin_wireless.h"

namespace {

struct fuzz_input {
    wl_ssid_cfg cfg;
    int32_t black, white;
    char name[32];
    int8_t timer_result;
    uint8_t held;
};

void check_text(const char *field, size_t size)
{
    if (!std::memchr(field, 0, size))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in;
    std::memset(&in, 0, sizeof in);
    if (size)
        std::memcpy(&in, data, size < sizeof in ? size : sizeof in);
    tavrin_fake::reset();
    tavrin_fake::record(false);
    tavrin_fake::script(
        "wl_get_ssid",
        [&in](tavrin_fake::fake_call &call) {
            std::memcpy(call.ptrs[0], &in.cfg, sizeof in.cfg);
            return 0;
        },
        -1);
    tavrin_fake::script(
        "wireless_mac_filter_dump",
        [&in](tavrin_fake::fake_call &call) {
            const int32_t result = call.ints[2] == WL_MAC_KIND_BLACK ? in.black : in.white;
            const int32_t written = result < 0 ? 0 : (result > call.ints[3] ? static_cast<int32_t>(call.ints[3]) : result);
            std::memset(call.ptrs[0], 0x5a, static_cast<size_t>(written) * 6);
            return result;
        },
        -1);
    tavrin_fake::script(
        "zel_hostname_action",
        [&in](tavrin_fake::fake_call &call) {
            std::memcpy(static_cast<host_name_query *>(call.ptrs[0])->name, in.name, sizeof in.name);
            return 0;
        },
        -1);
    tavrin_fake::script(
        "qv_ipc",
        [&in](tavrin_fake::fake_call &call) {
            auto *arg = static_cast<ipc_arg *>(call.ptrs[1]);
            auto *table = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(arg->value));
            std::memset(table + 4, in.held, 12);
            return static_cast<int>(in.timer_result);
        },
        -1);

    ass_wifi_conf out[3];
    std::memset(out, 0xee, sizeof out);
    const int result = get_all_ass_wifi_conf_by_mode(out, 3, "5G");
    for (int i = 0; i < (result > 0 ? result : 0); ++i) {
        const ass_wifi_conf &c = out[i];
        check_text(c.ssid, sizeof c.ssid);
        if (c.mac_num != static_cast<int32_t>(0xeeeeeeeeu)) {
            if (c.mac_num < 1 || c.mac_num > 32)
                std::abort();
            for (int k = 0; k < c.mac_num; ++k)
                check_text(c.host_names[k], sizeof c.host_names[k]);
        }
        if (WL_PSK_SECURITY(in.cfg.security) && in.cfg.key[0])
            check_text(c.key, sizeof c.key);
    }
    tavrin_fake::reset();
    return 0;
}
