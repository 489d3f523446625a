// The schedule at work: which windows hold the LEDs dark now, and the
// platform LED sequences that darken and release them. Each sequence
// collects its settings in a set of its own, zeroed, so that no setting of
// an earlier one leaks into it.
#include <string.h>
#include <time.h>

#include "led_state.h"
#include "module_api.h"
#include "tavrin_console.h"
#include "tavrin_led.h"
#include "tavrin_time.h"

namespace {

constexpr int UNSET_CLOCK_YEAR = 70; // the router's clock reads 1970 until it is set

constexpr int LED_ALL = 10;    // every LED of the router
constexpr int GROUP_ALL = 10;  // the setting group of the whole-router switch
constexpr int GROUP_WIRED = 9; // the setting group of the wired ports
constexpr int VALUE_DARK = 2;
constexpr int VALUE_NORMAL = 0;
// The WAN port first, then the four LAN ports.
constexpr int WIRED_LEDS[] = {4, 0, 1, 2, 3};

// Whether an enabled window covers the local time `now`.
bool window_active(const struct tm &now)
{
    for (const led_timer_entry &e : led_state.cfg.timers)
        if ((e.window.flags & TIME_UNION_ENABLED) && igd_time_is_on(&e.window, &now))
            return true;
    return false;
}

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
    led_state.cfg.leds_off = dark ? 1 : 0;
    led_state.cfg.changed_at = uptime_now;
}

} // namespace

void led_evaluate()
{
    if (led_state.cfg.enable == 0) {
        if (led_state.cfg.leds_off) {
            led_release_all();
            console_printf(" disable led control, normal all led!\n");
        }
        return;
    }
    struct tm now {};
    // A time that cannot be read counts as an unset clock: the LEDs stay lit.
    const bool clock_set = get_now_tm(&now) == 0 && now.tm_year != UNSET_CLOCK_YEAR;
    const bool active = clock_set && window_active(now);
    if (!active && led_state.cfg.leds_off) {
        led_release_all();
        console_printf(" normal all led, nowtime:%d:%d:%d\n", now.tm_hour, now.tm_min, now.tm_sec);
    } else if (active && !led_state.cfg.leds_off) {
        led_darken_all();
        console_printf(" close all led, nowtime:%d:%d:%d\n", now.tm_hour, now.tm_min, now.tm_sec);
    }
}

void led_tick()
{
    if (static_cast<uint32_t>(uptime_now - led_state.eval_at) < LED_EVAL_INTERVAL)
        return;
    led_state.eval_at = uptime_now;
    led_evaluate();
    // The platform hears the wired-port setting again every interval.
    led_wired_step(led_state.cfg.close_wired);
}

void led_darken_all() { whole_router_step(true); }

void led_release_all() { whole_router_step(false); }

void led_wired_step(int32_t dark)
{
    led_set set;
    memset(&set, 0, sizeof set);
    for (int led : WIRED_LEDS)
        led_add_set(&set, led, VALUE_DARK, 0, GROUP_WIRED);
    send(set, dark != 0);
    if (led_state.cfg.close_wired != dark) {
        led_state.cfg.close_wired = dark;
        config_changed();
    }
}
