// The module's section of the parameter file: "led_control" with the
// schedule entries as its child "led_timer".
#include <stddef.h>

#include "led_state.h"
#include "module_api.h"

namespace {

constexpr uint32_t SECTION_ATTR = 2;
constexpr uint32_t INT_WIDTH = 4;

} // namespace

int led_register(txt_list *root)
{
    if (!root)
        return -1;
    txt_head *control = txt_head_add(root, &led_cfg, "led_control", 1, sizeof(led_ctrl_cfg));
    if (!control)
        return -1;
    txt_head *timers = txt_head_add(&control->subheads, &led_cfg, "led_timer", LED_TIMER_COUNT,
                                    sizeof(led_timer_entry));
    if (!timers)
        return -1;
    control->attr = SECTION_ATTR;
    txt_head_set_default(control, led_defaults);
    txt_add(&control->keys, "orvane.led.enable", INT_WIDTH, TXT_TYPE_INT, offsetof(led_ctrl_cfg, enable));
    txt_add(&control->keys, "orvane.led.action", INT_WIDTH, TXT_TYPE_INT, offsetof(led_ctrl_cfg, action));
    txt_add(&control->keys, "orvane.led.close_wired", INT_WIDTH, TXT_TYPE_INT,
            offsetof(led_ctrl_cfg, close_wired));
    igd_time_union_param_init(&control->keys, &led_cfg.legacy_timer, offsetof(led_ctrl_cfg, legacy_timer));
    timers->data_offset = offsetof(led_ctrl_cfg, timers);
    igd_time_union_param_init(&timers->keys, &led_cfg.timers[0].window, offsetof(led_timer_entry, window));
    // Registering counts as a change, so the first save after start writes
    // the file even when nothing else changed.
    config_changed();
    return 0;
}
