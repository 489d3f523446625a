// The LED schedule module ("led_ctrl", id 1): its handlers for the module
// table.
#pragma once

#include <stdint.h>

// Seconds of uptime between evaluations of the schedule: a clock move shows
// on the LEDs at the next one (the tools say when).
constexpr uint32_t LED_EVAL_INTERVAL = 30;

// Control types and the commands LED_CMD_SET .. LED_CMD_WIRED_SET. Events
// do not concern the module: it has no event handler.
int led_ctrl_handler(uint32_t type, void *data, int32_t arg2, int32_t arg3);
