// The broadcaster's and the VPN switches' handlers on any bytes: event
// messages, command records, ticks and control types in any order, with an
// SSID record from the input and no real process or program.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "skyvane_state.h"
#include "module_api.h"
#include "orvane/skyvane_cfg.h"
#include "orvane/vpn_route_cfg.h"
#include "skyvane_module.h"
#include "tavrin_event.h"
#include "tavrin_fake.h"
#include "tavrin_wireless.h"
#include "vpn_route_module.h"

namespace {

int next_pid = 100;
// Every argument must be a terminated slot; a launch fails now and then.
int launch(char *const argv[])
{
    // A slot counts as terminated when a NUL lies within its first 128 bytes. strnlen returns 128
    // only if there is none, and the trap turns that into a crash the fuzzer reports.
    size_t n = 0;
    for (; argv[n]; ++n)
        if (strnlen(argv[n], 128) == 128)
            __builtin_trap();
    return n % 7 == 0 ? -1 : next_pid++;
}
// Never a non-positive pid.
int send_signal(int pid, int)
{
    if (pid <= 0)
        __builtin_trap();
    return 0;
}
// Returning the pid itself says that the child has ended, so a poll here does not find one still
// running.
int collect(int pid) { return pid; }
const child_seam no_processes = {launch, send_signal, collect};

struct input {
    const uint8_t *p;
    size_t left;
    // Copies what is left when fewer than n bytes remain and leaves the rest of out alone, so
    // callers clear their record first. With 3 bytes left and n = 4 it returns 3, and the next
    // call returns 0.
    size_t take(void *out, size_t n)
    {
        const size_t k = n < left ? n : left;
        if (k == 0)
            return 0;
        std::memcpy(out, p, k);
        p += k;
        left -= k;
        return k;
    }
};

} // namespace

// The first 116 bytes of an input become the SSID record. After them, one byte picks a step and
// the bytes behind it fill that step's record, until the input runs out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        skyvane_use_seam(&no_processes);
        ready = true;
    }
    tavrin_fake::reset();
    tavrin_fake::record(false);
    input in{data, size};
    // Static, because the script below is a lambda without captures. It is cleared for each input
    // so that a short one does not see its predecessor's bytes.
    static uint8_t ssid_bytes[WL_SSID_CFG_SIZE];
    std::memset(ssid_bytes, 0, sizeof ssid_bytes);
    in.take(ssid_bytes + 4, 116); // name, cipher and key as the input has them, NULs or not
    tavrin_fake::script(
        "wl_get_ssid",
        [](tavrin_fake::fake_call &call) {
            std::memcpy(static_cast<uint8_t *>(call.ptrs[0]) + 4, ssid_bytes + 4, sizeof ssid_bytes - 4);
            // The lowest bit of the first name byte picks the result: 0x41 fails, 0x42 succeeds. A
            // failing call has still filled the record.
            return ssid_bytes[4] & 1 ? -1 : 0;
        },
        -1);
    tavrin_fake::fail("call_cgi", 0, -1);
    tavrin_fake::fail("save_openparamefile", 0, -1);
    skyvane_ctrl_handler(CTRL_INIT, nullptr, 0, 0);
    vpn_route_ctrl_handler(CTRL_INIT, nullptr, 0, 0);
    skyvane_ctrl_handler(CTRL_START, nullptr, 0, 0);

    static uint8_t message[NLK_MSG_MAX];
    uint8_t op = 0;
    while (in.take(&op, 1) == 1) {
        switch (op % 6) {
        case 0: {
            std::memset(message, 0, 64);
            in.take(message, 64);
            skyvane_event_handler(message);
            break;
        }
        case 1: {
            skyvane_cfg r{};
            in.take(&r, sizeof r);
            skyvane_ctrl_handler(SKYVANE_CMD_SET, &r, 0, 0);
            skyvane_ctrl_handler(SKYVANE_CMD_GET, &r, 0, 0);
            // The request's pid is arbitrary and a launch can return -1; neither may show up as a
            // negative pid in what get returns.
            if (r.pid < 0)
                __builtin_trap();
            break;
        }
        case 2: {
            uint32_t up = 0;
            in.take(&up, sizeof up);
            // Uptime may jump either way between ticks, also to before the switch-on.
            uptime_now = up;
            skyvane_ctrl_handler(CTRL_TICK, nullptr, 0, 0);
            break;
        }
        case 3: {
            vpn_route_cfg r{};
            in.take(&r, sizeof r);
            vpn_route_ctrl_handler(VPN_ROUTE_CMD_SET, &r, 0, 0);
            vpn_route_ctrl_handler(VPN_ROUTE_CMD_GET, &r, 0, 0);
            if (r.reserved != 0)
                __builtin_trap();
            break;
        }
        case 4: {
            uint32_t type = 0;
            in.take(&type, sizeof type);
            if (type == CTRL_SCHEMA)
                break; // the data would be a section list
            uint8_t scratch[64] = {};
            // Types up to CTRL_TICK get no argument, higher ones a zeroed buffer.
            void *arg = type > CTRL_TICK ? scratch : nullptr;
            skyvane_ctrl_handler(type, arg, 0, 0);
            vpn_route_ctrl_handler(type, arg, 0, 0);
            break;
        }
        default:
            skyvane_ctrl_handler(CTRL_LOADED, nullptr, 0, 0);
            break;
        }
    }
    skyvane_ctrl_handler(CTRL_STOP, nullptr, 0, 0);
    skyvane_ctrl_handler(CTRL_TICK, nullptr, 0, 0);
    return 0;
}
