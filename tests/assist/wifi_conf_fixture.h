// The Wi-Fi settings family against the simulated wireless and AP timer
// services, routed in-process: platform states to read, scripted dumps and
// host names, and the journal of SSID calls.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/ap_timer_model.h"
#include "assist.h"
#include "tavrin_fake.h"
#include "tavrin_wireless.h"
#include "sim/wireless_model.h"
#include "sim/wireless_ssids.h"

namespace wifi_conf {

inline ass_wifi_conf filled(uint8_t byte)
{
    ass_wifi_conf c;
    std::memset(&c, byte, sizeof c);
    return c;
}

// The text of a fixed field (up to its NUL or its end).
template <size_t N> std::string text(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }

// Whether every byte of [from, to) of `c` is `byte`.
inline bool all_bytes(const ass_wifi_conf &c, size_t from, size_t to, uint8_t byte)
{
    const auto *p = reinterpret_cast<const uint8_t *>(&c);
    for (size_t i = from; i < to; ++i)
        if (p[i] != byte)
            return false;
    return true;
}

// An address whose last byte is `n`.
inline std::vector<uint8_t> macs(int count, uint8_t first = 0x10)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), {0x00, 0x11, 0x22, 0x33, first, static_cast<uint8_t>(i)});
    return out;
}

class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        wireless.reset();
        timers.reset();
        tavrin_sim::route_in_process(wireless);
        tavrin_sim::route_in_process(timers);
    }

    // Changes the stored record of an SSID as the platform holds it.
    template <typename Change> void change_ssid(int band, int n, Change change)
    {
        wl_ssid_cfg cfg = tavrin_sim::stored_ssid(wireless, band, n);
        change(cfg);
        tavrin_sim::put_ssid(wireless, band, n, cfg);
    }

    void set_list(int band, int n, int kind, int count, uint8_t first = 0x10)
    {
        const std::vector<uint8_t> list = macs(count, first);
        tavrin_sim::set_mac_list(wireless, band, n, kind, list.data(), count);
    }

    // Every dump of `kind` answers `result`, writing min(result, 32)
    // entries when positive.
    static void script_dump(int black, int white)
    {
        tavrin_fake::script(
            "wireless_mac_filter_dump",
            [black, white](tavrin_fake::fake_call &call) {
                const int result = call.ints[2] == WL_MAC_KIND_BLACK ? black : white;
                auto *list = static_cast<uint8_t *>(call.ptrs[0]);
                const std::vector<uint8_t> entries = macs(result > 32 ? 32 : (result > 0 ? result : 0));
                if (!entries.empty())
                    std::memcpy(list, entries.data(), entries.size());
                return result;
            },
            -1);
    }

    // Every host-name lookup writes `name` (`length` bytes, no NUL added).
    static void script_names(const char *name, size_t length)
    {
        const std::string kept(name, length);
        tavrin_fake::script(
            "zel_hostname_action",
            [kept](tavrin_fake::fake_call &call) {
                std::memcpy(static_cast<host_name_query *>(call.ptrs[0])->name, kept.data(), kept.size());
                return 0;
            },
            -1);
    }

    // The n-th wireless-service request (from 1) of `command` answers
    // `result`; all others reach the model.
    void fail_nth_request(uint32_t command, int n, int result)
    {
        auto seen = std::make_shared<int>(0);
        tavrin_fake::script(
            "ipc_clientcall",
            [this, command, n, result, seen](tavrin_fake::fake_call &call) {
                const auto cmd = static_cast<uint32_t>(call.ints[1]);
                if (cmd == command && ++*seen == n)
                    return result;
                ipc_arg args[3];
                for (int i = 0; i < 3; ++i)
                    args[i] = call.ptrs[i] ? *static_cast<ipc_arg *>(call.ptrs[i]) : ipc_arg{4, 4, 0};
                return wireless.handle(cmd, args);
            },
            -1);
    }

    static size_t count(const char *name) { return tavrin_fake::calls_named(name).size(); }

    // SSIDs read, in order, as band * 10 + number.
    static std::vector<int> ssids_read()
    {
        std::vector<int> out;
        for (const tavrin_fake::fake_call &c : tavrin_fake::calls_named("wl_get_ssid"))
            out.push_back(static_cast<int>(c.ints[0] * 10 + c.ints[1]));
        return out;
    }

    tavrin_sim::wireless_model wireless;
    tavrin_sim::ap_timer_model timers;
};

} // namespace wifi_conf
