// The module's control handler and commands, its record (defaults,
// normalisation, the move of the legacy window) and the record's section of
// the parameter file: "led_control" with the schedule entries as its child
// "led_timer".
#include <stddef.h>
#include <string.h>

#include "led_module.h"
#include "led_state.h"
#include "module_api.h"

led_module_state led_state;

namespace {

constexpr int32_t DEFAULT_ACTION = 2;

const config_key timer_keys[] = {
    {nullptr, CONFIG_WINDOW, sizeof(time_union), offsetof(led_timer_entry, window)},
};
const config_section timer_section = {
    .name = "led_timer",
    .count = LED_TIMER_COUNT,
    .size = sizeof(led_timer_entry),
    .data_offset = offsetof(led_ctrl_cfg, timers),
    .keys = keys_of(timer_keys),
};

const config_key control_keys[] = {
    {"orvane.led.enable", TXT_TYPE_INT, 4, offsetof(led_ctrl_cfg, enable)},
    {"orvane.led.action", TXT_TYPE_INT, 4, offsetof(led_ctrl_cfg, action)},
    {"orvane.led.close_wired", TXT_TYPE_INT, 4, offsetof(led_ctrl_cfg, close_wired)},
    {nullptr, CONFIG_WINDOW, sizeof(time_union), offsetof(led_ctrl_cfg, legacy_timer)},
};
const config_section control_section = {
    .name = "led_control",
    .count = 1,
    .size = sizeof(led_ctrl_cfg),
    .attr = 2,
    .set_default = led_defaults,
    .keys = keys_of(control_keys),
    .child = &timer_section,
};

int register_section(txt_list *root)
{
    if (config_register(root, &led_state.cfg, control_section) != 0)
        return -1;
    // Registering counts as a change, so the first save after start writes
    // the file even when nothing else changed.
    config_changed();
    return 0;
}

// An entry without weekdays shows the usual night window, 23:00 to 07:00.
void set_night_window(time_union &w)
{
    w.start_hour = 23;
    w.start_min = 0;
    w.end_hour = 7;
    w.end_min = 0;
}

// Slots and default windows of the entries; an enabled entry turns the
// schedule control on.
void normalise()
{
    for (int i = 0; i < LED_TIMER_COUNT; ++i) {
        led_timer_entry &e = led_state.cfg.timers[i];
        if (e.window.week_mask != 0) {
            e.slot = i;
        } else {
            e.slot = LED_SLOT_NONE;
            set_night_window(e.window);
        }
        // Never turns the control off: only a client does that.
        if (e.window.flags != 0)
            led_state.cfg.enable = e.window.flags;
    }
}

// Moves the legacy window of an older file into entry 0.
void migrate_legacy()
{
    const time_union none{};
    if (memcmp(&led_state.cfg.legacy_timer, &none, sizeof none) == 0)
        return;
    led_state.cfg.timers[0].window = led_state.cfg.legacy_timer;
    led_state.cfg.timers[0].slot = 0;
    led_state.cfg.legacy_timer = none;
}

int set_record(const void *data)
{
    if (!data)
        return -1;
    if (memcmp(data, &led_state.cfg, sizeof led_state.cfg) == 0)
        return 0; // the same record: nothing changes, nothing is counted
    // The whole record, state fields included: a client sends back what it read.
    memcpy(&led_state.cfg, data, sizeof led_state.cfg);
    normalise();
    led_evaluate();
    config_changed();
    return 0;
}

int get_record(void *data)
{
    if (!data)
        return -1;
    normalise();
    memcpy(data, &led_state.cfg, sizeof led_state.cfg);
    return 0;
}

int get_wired(void *data)
{
    if (!data)
        return -1;
    const int32_t lit = led_state.cfg.close_wired == 0 ? 1 : 0;
    memcpy(data, &lit, sizeof lit);
    return 0;
}

} // namespace

void led_defaults()
{
    memset(led_state.cfg.timers, 0, sizeof led_state.cfg.timers);
    led_state.cfg.enable = 0;
    led_state.cfg.leds_off = 0;
    led_state.cfg.changed_at = 0;
    led_state.cfg.action = DEFAULT_ACTION;
    led_state.cfg.close_wired = 0;
    for (led_timer_entry &e : led_state.cfg.timers) {
        e.window.week_mask = 0;
        set_night_window(e.window);
        e.slot = LED_SLOT_NONE;
    }
    led_release_all();
}

int led_ctrl_handler(uint32_t type, void *data, int32_t, int32_t)
{
    switch (type) {
    case CTRL_INIT:
        memset(&led_state.cfg, 0, sizeof led_state.cfg);
        led_defaults();
        return 0;
    case CTRL_START:
    case CTRL_PRESAVE:
        return 0;
    case CTRL_SCHEMA:
        return register_section(static_cast<txt_list *>(data));
    case CTRL_DEFAULTS:
        led_defaults();
        return 0;
    case CTRL_LOADED:
        migrate_legacy();
        return 0;
    case CTRL_STOP:
        if (led_state.cfg.enable && led_state.cfg.leds_off)
            led_release_all();
        return 0;
    case CTRL_TICK:
        led_tick();
        return 0;
    case LED_CMD_SET:
        return set_record(data);
    case LED_CMD_GET:
        return get_record(data);
    case LED_CMD_WIRED_GET:
        return get_wired(data);
    case LED_CMD_WIRED_SET:
        // The value itself travels, not an address: zero darkens the ports.
        led_wired_step(data == nullptr ? 1 : 0);
        return 0;
    default:
        return -1;
    }
}
