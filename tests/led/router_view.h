// The simulated router's LEDs as the module leaves them.
#pragma once

#include "tavrin_host_leds.h"

// Every LED dark, each held by the whole-router setting alone.
inline bool all_dark()
{
    for (const tavrin_host::led_view &led : tavrin_host::leds()) {
        const auto why = tavrin_host::led_darkened_by(led.number);
        if (why.size() != 1 || why[0].group != 10 || why[0].led != 10)
            return false;
    }
    return true;
}

// No setting held, so every LED lit.
inline bool all_lit() { return tavrin_host::led_settings().empty(); }
