// Host-only view of the simulated router's LEDs (shared by every process of
// one sandbox): which LEDs the platform's LED calls left dark, and why.
// Tools and tests use it; daemon and library code never do.
#pragma once

#include <cstdint>
#include <vector>

namespace tavrin_host {

// One LED of the simulated router. Numbers are the platform's: 0-3 the
// wired LAN ports, 4 the WAN port, then the others; 10 names every LED.
struct led_view {
    int number;
    const char *name; // "lan1" .. "lan4", "wan", "system", "wifi-2.4g", "wifi-5g"
};
const std::vector<led_view> &leds();

// A setting the router holds: applied with zel_set_led and not withdrawn
// with zel_del_led_set (which withdraws the settings of the same LED number
// and group).
struct led_setting {
    int led;   // 10 = every LED
    int value; // 2 = dark, 0 = normal
    int group; // 9 = wired ports, 10 = all LEDs
};
// Every held setting, oldest first.
std::vector<led_setting> led_settings();
// The held settings that keep LED `number` dark, oldest first; empty while
// it is lit.
std::vector<led_setting> led_darkened_by(int number);
bool led_dark(int number);

// zel_set_led and zel_del_led_set calls seen since the router was reset.
uint32_t led_applies();
uint32_t led_withdraws();

} // namespace tavrin_host
