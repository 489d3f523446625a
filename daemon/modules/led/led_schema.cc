// The module's section of the parameter file: "led_control" with the
// schedule entries as its child "led_timer".
#include <cstddef>

#include "led_state.h"
#include "module_api.h"

namespace {

const config_key timer_keys[] = {
    {nullptr, CONFIG_WINDOW, sizeof(time_union), offsetof(led_timer_entry, window)},
};
const config_section timer_section = {"led_timer", LED_TIMER_COUNT, sizeof(led_timer_entry),
                                      offsetof(led_ctrl_cfg, timers), 0, nullptr, keys_of(timer_keys), nullptr};

const config_key control_keys[] = {
    {"orvane.led.enable", TXT_TYPE_INT, 4, offsetof(led_ctrl_cfg, enable)},
    {"orvane.led.action", TXT_TYPE_INT, 4, offsetof(led_ctrl_cfg, action)},
    {"orvane.led.close_wired", TXT_TYPE_INT, 4, offsetof(led_ctrl_cfg, close_wired)},
    {nullptr, CONFIG_WINDOW, sizeof(time_union), offsetof(led_ctrl_cfg, legacy_timer)},
};
const config_section control_section = {"led_control", 1, sizeof(led_ctrl_cfg), 0, 2, led_defaults,
                                        keys_of(control_keys), &timer_section};

} // namespace

int led_register(txt_list *root)
{
    if (config_register(root, &led_cfg, control_section) != 0)
        return -1;
    // Registering counts as a change, so the first save after start writes
    // the file even when nothing else changed.
    config_changed();
    return 0;
}
