// The daemon's start sequence, its once-a-second tick and its loop.
//
// Why it is built this way:
// - One thread. IPC requests, event messages, ticks and the platform's timers
//   run one after another on this loop, so no module state needs a lock and
//   no control handler ever runs while another one does. The price: a slow
//   handler delays everything behind it; ticks are not made up afterwards.
// - The wait is at most 100 ms (LOOP_WAIT_US), set afresh every pass. It
//   bounds how late the platform's timers (process_timer) and the tick run
//   when no request or event wakes the loop.
// - Within a pass, one IPC request is served before one event is taken in: a
//   client waits for its answer under the server's 200 ms deadline
//   (docs/ipc.md), while an event message keeps in the socket's queue; and a
//   request that arrives with the shutdown event has its answer first.
// - The tick runs when the wall-clock second changes, also backwards (a clock
//   set back must not stop it); intervals are timed from uptime_now, the
//   seconds since boot as of the tick, which no clock change moves. The
//   automatic save runs from the tick, at most every 3 s of uptime, so that
//   changes in quick succession are written together.
#pragma once

#include <stdint.h>

#include "module_api.h"
#include "orvane/orvane_ipc.h"
#include "tavrin_event.h"

constexpr const char *IPC_PATH = ORVANE_IPC_PATH;
constexpr uint32_t EVENT_GROUPS = 176; // groups 5 (hosts), 6 (Wi-Fi), 8 (system)
constexpr uint32_t EVENT_BUFFER_SIZE = 8192;
constexpr long LOOP_WAIT_US = 100000;
constexpr uint32_t AUTOSAVE_INTERVAL_S = 3; // of uptime, between automatic saves
// The system event (group 8) whose code at byte 0 asks the daemon to stop.
constexpr uint32_t SYSTEM_EVENT_SHUTDOWN = 3;

extern uint32_t last_tick_second; // wall-clock second of the last tick
extern uint32_t last_save_uptime; // uptime_now at the last automatic save

// One tick: -1 when the wall-clock second has not changed, else the result
// of the tick broadcast (after an automatic save when one is due).
int daemon_tick();

// Gives one message to every module's event handler; the last one's result.
int event_dispatch(const uint8_t *message);

// Runs the control types of the start sequence, opens the event and IPC
// sockets and catches the stop signals. 0 when all are in place; otherwise a
// console line says which socket could not be opened and why.
int daemon_start(nlk_handle *events);

// One pass of the loop: timers, tick, a wait of at most 100 ms, then one IPC
// request and one event. Ends the process (daemon_shutdown) on the shutdown
// event, SIGTERM or SIGINT.
void daemon_pass(nlk_handle *events, uint8_t *buffer);

// Takes in one event from `events` into the 8192-byte `buffer`.
void event_intake(nlk_handle *events, uint8_t *buffer);

// The daemon's one way out: the platform's shutdown event, SIGTERM and SIGINT
// all end here, so every module's CTRL_STOP work runs whichever way the
// daemon is asked to stop. Stops every module (CTRL_STOP: LEDs released,
// children ended), writes the parameter file (CTRL_SAVE), prints
// "orvane: stopped" and exits 0, also when the save failed.
[[noreturn]] void daemon_shutdown();

// Catches SIGTERM and SIGINT: the handler only makes `stop_signal_fd`
// readable; the loop then calls daemon_shutdown. 0, or -1 (errno set).
int stop_signals_catch();
extern int stop_signal_fd; // the read end the loop watches; -1 until caught

// The whole daemon: start, print "orvane: ready on /tmp/.orvane.ipc", then
// loop for ever.
[[noreturn]] void daemon_main();
