// The platform LED sequences of the module. Each step collects its settings
// in a set of its own, zeroed, so that no setting of an earlier step leaks
// into it.
#include <string.h>

#include "led_state.h"
#include "module_api.h"
#include "tavrin_led.h"

namespace {

constexpr int LED_ALL = 10;    // every LED of the router
constexpr int GROUP_ALL = 10;  // the setting group of the whole-router switch
constexpr int GROUP_WIRED = 9; // the setting group of the wired ports
constexpr int VALUE_DARK = 2;
constexpr int VALUE_NORMAL = 0;
// The WAN port first, then the four LAN ports.
constexpr int WIRED_LEDS[] = {4, 0, 1, 2, 3};

// Applies the settings collected in `set` (the router holds them) or
// withdraws them (those LEDs return to normal).
void send(led_set &set, bool hold)
{
    if (hold)
        zel_set_led(&set);
    else
        zel_del_led_set(&set);
}

// The whole-router setting: held to darken every LED, withdrawn to release.
void whole_router_step(bool dark)
{
    led_set set;
    memset(&set, 0, sizeof set);
    led_add_set(&set, LED_ALL, dark ? VALUE_DARK : VALUE_NORMAL, 0, GROUP_ALL);
    send(set, dark);
    led_cfg.leds_off = dark ? 1 : 0;
    led_cfg.changed_at = uptime_now;
}

} // namespace

void led_darken_all() { whole_router_step(true); }

void led_release_all() { whole_router_step(false); }

void led_wired_step(int32_t dark)
{
    led_set set;
    memset(&set, 0, sizeof set);
    for (int led : WIRED_LEDS)
        led_add_set(&set, led, VALUE_DARK, 0, GROUP_WIRED);
    send(set, dark != 0);
    if (led_cfg.close_wired != dark) {
        led_cfg.close_wired = dark;
        config_changed();
    }
}
