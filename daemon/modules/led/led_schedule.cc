// The schedule at work: which windows hold the LEDs dark now.
#include <time.h>

#include "led_state.h"
#include "module_api.h"
#include "tavrin_console.h"
#include "tavrin_time.h"

namespace {

constexpr int UNSET_CLOCK_YEAR = 70; // the router's clock reads 1970 until it is set

// Whether an enabled window covers the local time `now`.
bool window_active(const struct tm &now)
{
    for (const led_timer_entry &e : led_cfg.timers)
        if ((e.window.flags & TIME_UNION_ENABLED) && igd_time_is_on(&e.window, &now))
            return true;
    return false;
}

} // namespace

void led_evaluate()
{
    if (led_cfg.enable == 0) {
        if (led_cfg.leds_off) {
            led_release_all();
            console_printf(" disable led control, normal all led!\n");
        }
        return;
    }
    struct tm now {};
    // A time that cannot be read counts as an unset clock: the LEDs stay lit.
    const bool clock_set = get_now_tm(&now) == 0 && now.tm_year != UNSET_CLOCK_YEAR;
    const bool active = clock_set && window_active(now);
    if (!active && led_cfg.leds_off) {
        led_release_all();
        console_printf(" normal all led, nowtime:%d:%d:%d\n", now.tm_hour, now.tm_min, now.tm_sec);
    } else if (active && !led_cfg.leds_off) {
        led_darken_all();
        console_printf(" close all led, nowtime:%d:%d:%d\n", now.tm_hour, now.tm_min, now.tm_sec);
    }
}

void led_tick()
{
    if (static_cast<uint32_t>(uptime_now - led_eval_at) < LED_EVAL_INTERVAL)
        return;
    led_eval_at = uptime_now;
    led_evaluate();
    // The platform hears the wired-port setting again every interval.
    led_wired_step(led_cfg.close_wired);
}
