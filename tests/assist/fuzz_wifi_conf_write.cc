// Fuzz target: the Wi-Fi settings write with any record from the host and
// any platform state: the record reaching wl_set_ssid always has its name
// and key terminated inside their fields, and clearing a list never removes
// more than the 32 entries of the scratch list, whatever the dump answers.
//
// Input: ass_wifi_conf (1644 bytes), the platform's wl_ssid_cfg (388), a
// dump result (int32); missing bytes are zero.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "assist.h"
#include "tavrin_fake.h"
#include "tavrin_wireless.h"

namespace {

struct fuzz_input {
    ass_wifi_conf conf;
    wl_ssid_cfg cfg;
    int32_t dump;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in;
    std::memset(&in, 0, sizeof in);
    if (size)
        std::memcpy(&in, data, size < sizeof in ? size : sizeof in);
    tavrin_fake::reset();
    tavrin_fake::record(false);
    int removals = 0;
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
            const int32_t n = in.dump < 0 ? 0 : (in.dump > 32 ? 32 : in.dump);
            std::memset(call.ptrs[0], 0x5a, static_cast<size_t>(n) * 6);
            return static_cast<int>(in.dump);
        },
        -1);
    tavrin_fake::script(
        "wireless_mac_filter_set",
        [&removals](tavrin_fake::fake_call &call) {
            if (call.ints[0] == WL_MAC_OP_REMOVE && ++removals > 64)
                std::abort(); // two lists of at most 32
            return 0;
        },
        -1);
    tavrin_fake::script(
        "wl_set_ssid",
        [&in](tavrin_fake::fake_call &call) {
            // An empty key keeps the platform's own, which travels back as
            // read and which the platform judges (it refuses one without a
            // NUL); a key from the host always ends inside its field.
            const auto *cfg = static_cast<const wl_ssid_cfg *>(call.ptrs[0]);
            if (cfg->ssid[32] != '\0' || (in.conf.key[0] != '\0' && !std::memchr(cfg->key, 0, sizeof cfg->key)))
                std::abort();
            return 0;
        },
        -1);
    tavrin_fake::script(
        "zel_hostname_action", [](tavrin_fake::fake_call &) { return -1; }, -1);
    tavrin_fake::script(
        "qv_ipc", [](tavrin_fake::fake_call &) { return 0; }, -1);
    tavrin_fake::script(
        "ipc_clientcall", [](tavrin_fake::fake_call &) { return 0; }, -1);
    tavrin_fake::script(
        "zel_have_fast_config", [](tavrin_fake::fake_call &) { return 1; }, -1);
    tavrin_fake::script(
        "zel_set_fast_config_done", [](tavrin_fake::fake_call &) { return 0; }, -1);

    in.conf.ext_valid = size > 0 && (data[0] & 1) ? 1 : in.conf.ext_valid;
    set_ass_wifi_conf(&in.conf);
    tavrin_fake::reset();
    return 0;
}
