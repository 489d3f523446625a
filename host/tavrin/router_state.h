// The simulated router's state, shared by every process of one sandbox
// through a file mapped into each of them. Only this library touches it.
#pragma once

#include <cstdint>

namespace tavrin_impl {

constexpr const char *kStateDir = "/tmp/.tavrin";

struct LedState {
    uint8_t dark[16];   // 1 while the LED is held dark
    uint8_t group[16];  // the group of the setting that darkened it
    uint32_t applies;   // zel_set_led calls seen
    uint32_t withdraws; // zel_del_led_set calls seen
};

struct RouterState {
    uint32_t magic;
    uint32_t version;
    int64_t wall_offset;   // seconds added to the machine's wall clock
    int64_t uptime_offset; // seconds added to the machine's uptime
    int32_t clock_unset;   // non-zero: local time reads 1970
    int32_t reserved0;
    LedState leds;
    uint8_t reserved[4096];
};

// The state of this sandbox, mapped on first use (created zeroed). Falls back
// to memory of this process when the file cannot be mapped.
RouterState &router();

} // namespace tavrin_impl
