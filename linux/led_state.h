// The LED settings the platform holds, shared by every process through a
// file in its run directory: each applied setting (by LED number and group)
// and, for each class device it darkened, what the device showed before.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "led_class.h"
#include "tavrin_abi.h"

namespace tavrin_linux {

constexpr size_t LED_HOLD_MAX = 32;
constexpr size_t LED_SAVED_MAX = 16;
constexpr uint32_t LED_STATE_MAGIC = 0x4c454431u; // "LED1"

struct led_hold {
    uint16_t led;
    uint8_t group;
    uint8_t value; // 2 = dark
};
TAVRIN_CHECK_SIZE(led_hold, 4);

struct led_state {
    uint32_t magic;
    uint32_t hold_count;
    led_hold holds[LED_HOLD_MAX];
    led_saved saved[LED_SAVED_MAX];
};
TAVRIN_CHECK_SIZE(led_state, 8 + 4 * LED_HOLD_MAX + 344 * LED_SAVED_MAX);
TAVRIN_CHECK_OFFSET(led_state, holds, 8);
TAVRIN_CHECK_OFFSET(led_state, saved, 136);

// Checks a state read from its file (`size` bytes at `bytes`) and copies it
// into *out: true when it is whole and every text in it terminated. A state
// that fails is taken as empty (*out zeroed with its magic).
bool led_state_parse(const void *bytes, size_t size, led_state *out);

} // namespace tavrin_linux
