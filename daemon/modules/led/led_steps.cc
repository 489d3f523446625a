// The platform LED sequences of the module. Each step collects its settings
// in a set of its own, zeroed, so that no setting of an earlier step leaks
// into it.
#include <cstring>

#include "led_state.h"
#include "main_loop.h"
#include "persistence.h"
#include "tavrin_led.h"

namespace {

constexpr int LED_ALL = 10;    // every LED of the router
constexpr int GROUP_ALL = 10;  // the setting group of the whole-router switch
constexpr int GROUP_WIRED = 9; // the setting group of the wired ports
constexpr int VALUE_DARK = 2;
constexpr int VALUE_NORMAL = 0;
// The WAN port first, then the four LAN ports.
constexpr int WIRED_LEDS[] = {4, 0, 1, 2, 3};

} // namespace

void led_darken_all()
{
    led_set set;
    std::memset(&set, 0, sizeof set);
    led_add_set(&set, LED_ALL, VALUE_DARK, 0, GROUP_ALL);
    zel_set_led(&set);
    led_cfg.leds_off = 1;
    led_cfg.changed_at = uptime_now;
}

void led_release_all()
{
    led_set set;
    std::memset(&set, 0, sizeof set);
    led_add_set(&set, LED_ALL, VALUE_NORMAL, 0, GROUP_ALL);
    zel_del_led_set(&set);
    led_cfg.leds_off = 0;
    led_cfg.changed_at = uptime_now;
}

void led_wired_step(int32_t dark)
{
    led_set set;
    std::memset(&set, 0, sizeof set);
    for (int led : WIRED_LEDS)
        led_add_set(&set, led, VALUE_DARK, 0, GROUP_WIRED);
    if (dark)
        zel_set_led(&set);
    else
        zel_del_led_set(&set);
    if (led_cfg.close_wired != dark) {
        led_cfg.close_wired = dark;
        config_dirty += 1;
    }
}
