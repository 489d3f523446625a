// The module's record: defaults, normalisation and the move of the legacy
// window.
#include <string.h>

#include "led_state.h"

led_ctrl_cfg led_cfg;
uint32_t led_eval_at = 0;

namespace {

constexpr int32_t DEFAULT_ACTION = 2;

// An entry without weekdays shows the usual night window, 23:00 to 07:00.
void set_night_window(time_union &w)
{
    w.start_hour = 23;
    w.start_min = 0;
    w.end_hour = 7;
    w.end_min = 0;
}

} // namespace

void led_defaults()
{
    memset(led_cfg.timers, 0, sizeof led_cfg.timers);
    led_cfg.enable = 0;
    led_cfg.leds_off = 0;
    led_cfg.changed_at = 0;
    led_cfg.action = DEFAULT_ACTION;
    led_cfg.close_wired = 0;
    for (led_timer_entry &e : led_cfg.timers) {
        e.window.week_mask = 0;
        set_night_window(e.window);
        e.slot = LED_SLOT_NONE;
    }
    led_release_all();
}

void led_normalise()
{
    for (int i = 0; i < LED_TIMER_COUNT; ++i) {
        led_timer_entry &e = led_cfg.timers[i];
        if (e.window.week_mask != 0) {
            e.slot = i;
        } else {
            e.slot = LED_SLOT_NONE;
            set_night_window(e.window);
        }
        // Never turns the control off: only a client does that.
        if (e.window.flags != 0)
            led_cfg.enable = e.window.flags;
    }
}

void led_migrate_legacy()
{
    const time_union none{};
    if (memcmp(&led_cfg.legacy_timer, &none, sizeof none) == 0)
        return;
    led_cfg.timers[0].window = led_cfg.legacy_timer;
    led_cfg.timers[0].slot = 0;
    led_cfg.legacy_timer = none;
}
