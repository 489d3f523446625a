/* The shared LED record compiled as C: its layout checks run in C too. */
#include "orvane/led_ctrl_cfg.h"

size_t c_size_of_led_ctrl_cfg(size_t *timers, size_t *entry);

size_t c_size_of_led_ctrl_cfg(size_t *timers, size_t *entry)
{
    led_ctrl_cfg as_typedef; /* both the tag and the typedef name work */
    (void)as_typedef;
    *timers = offsetof(struct led_ctrl_cfg, timers);
    *entry = sizeof(led_timer_entry);
    return sizeof(struct led_ctrl_cfg);
}
