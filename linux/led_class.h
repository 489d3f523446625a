// One LED class device (a directory of the LED class: "trigger",
// "brightness" and the trigger's own attributes): what it shows, saved so
// that it can be put back, darkened, and restored.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tavrin_abi.h"

namespace tavrin_linux {

constexpr size_t LED_NAME_SIZE = 48;
constexpr size_t LED_TRIGGER_SIZE = 32;
constexpr size_t LED_ATTR_COUNT = 8; // attributes of triggers kept across a dark spell
constexpr size_t LED_ATTR_SIZE = 32;

// What a device showed before the platform darkened it. Kept in the
// platform's run directory, so every process sees the same record.
struct led_saved {
    char name[LED_NAME_SIZE];       // class device, NUL-terminated; "" = slot free
    char trigger[LED_TRIGGER_SIZE]; // the trigger in force, "none" for none
    int32_t brightness;
    uint32_t attr_mask; // bit i: attribute i of led_attr_names() was there
    char attrs[LED_ATTR_COUNT][LED_ATTR_SIZE];
};
TAVRIN_CHECK_SIZE(led_saved, 344);
TAVRIN_CHECK_OFFSET(led_saved, trigger, 48);
TAVRIN_CHECK_OFFSET(led_saved, brightness, 80);
TAVRIN_CHECK_OFFSET(led_saved, attr_mask, 84);
TAVRIN_CHECK_OFFSET(led_saved, attrs, 88);

// The trigger attributes saved when present (timer, netdev, oneshot...).
const char *const *led_attr_names();

// The trigger in force from the text of a "trigger" file: the word in
// brackets, else (a file that holds one word) that word. False when none.
bool led_current_trigger(const char *text, size_t size, char *out, size_t out_size);

// Reads what device `name` under `dir` shows into *saved. 0, or -errno.
int led_save(const char *dir, const char *name, led_saved *saved);
// Darkens the device: trigger "none", brightness 0. 0, or -errno.
int led_darken(const char *dir, const char *name);
// Puts back what *saved holds. 0, or -errno.
int led_restore(const char *dir, const led_saved *saved);

} // namespace tavrin_linux
