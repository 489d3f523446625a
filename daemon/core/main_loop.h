// The daemon's start sequence, its once-a-second tick and its loop.
#pragma once

#include <cstdint>

#include "module_api.h"
#include "orvane/orvane_ipc.h"
#include "tavrin_event.h"

constexpr const char *IPC_PATH = ORVANE_IPC_PATH;
constexpr uint32_t EVENT_GROUPS = 176; // groups 5 (hosts), 6 (Wi-Fi), 8 (system)
constexpr uint32_t EVENT_BUFFER_SIZE = 8192;
constexpr long LOOP_WAIT_US = 100000;

extern uint32_t last_tick_second; // wall-clock second of the last tick
extern uint32_t last_save_uptime; // uptime_now at the last automatic save

// One tick: -1 when the wall-clock second has not changed, else the result
// of the tick broadcast (after an automatic save when one is due).
int daemon_tick();

// Gives one message to every module's event handler; the last one's result.
int event_dispatch(const uint8_t *message);

// Runs the control types of the start sequence and opens the event and IPC
// sockets. 0 when both sockets are open.
int daemon_start(nlk_handle *events);

// One pass of the loop: timers, tick, a wait of at most 100 ms, then one IPC
// request and one event. Ends the process on the shutdown event.
void daemon_pass(nlk_handle *events, uint8_t *buffer);

// Takes in one event from `events` into the 8192-byte `buffer`.
void event_intake(nlk_handle *events, uint8_t *buffer);

// The whole daemon: start, then loop for ever.
[[noreturn]] void daemon_main();
