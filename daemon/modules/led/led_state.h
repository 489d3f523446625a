// The LED module's state and the routines its files share.
#pragma once

#include <stdint.h>

#include "orvane/led_ctrl_cfg.h"
#include "tavrin_param.h"

constexpr uint32_t LED_EVAL_INTERVAL = 30; // seconds of uptime between evaluations

// The module's record: state, configuration and the IPC record in one.
extern led_ctrl_cfg led_cfg;
// uptime_now of the last evaluation; 0 at process start.
extern uint32_t led_eval_at;

// Defaults of the record, ending with a release of all LEDs. Also the
// section's reset routine.
void led_defaults();
// Slots and default windows of the entries; an enabled entry turns the
// schedule control on.
void led_normalise();
// Moves the legacy window of an older file into entry 0.
void led_migrate_legacy();
// Registers "led_control" with its child "led_timer" under `root`. 0 or -1.
int led_register(txt_list *root);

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
