// The LED module's state and the routines its two files share: the control
// and the record (led_control.cc), the schedule at work and the platform's
// LED sequences (led_schedule.cc).
#pragma once

#include <stdint.h>

#include "led_module.h"
#include "orvane/led_ctrl_cfg.h"

// The module's state, one record for the life of the daemon.
struct led_module_state {
    led_ctrl_cfg cfg; // state, configuration and the IPC record in one
    uint32_t eval_at; // uptime_now of the last evaluation; 0 at process start
};
extern led_module_state led_state;

// Defaults of the record, ending with a release of all LEDs. Also the
// section's reset routine.
void led_defaults();

// Compares the local time with the enabled windows and darkens or releases
// all LEDs.
void led_evaluate();
// The once-a-second tick: evaluation and wired step every 30 s of uptime.
void led_tick();

// The platform LED sequences.
void led_darken_all();
void led_release_all();
// Tells the platform the wired-port setting (non-zero = dark) and keeps it.
void led_wired_step(int32_t dark);
