// Host-only controls of the simulated router that the host platform library
// implements. Tools and tests use them; daemon and library code never do.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "tavrin_ipc.h"

namespace tavrin_host {

// ---- Platform services and their endpoints --------------------------------

// Socket path of a platform service number for ipc_clientcall (1 = the
// wireless service); null for an unknown number.
const char *service_path(int service);

// A server's full handler: the command and its three arguments; a kind-5
// value is the address of the server's copy (at least IPC_MIN_HANDLER_COPY
// bytes), which goes back to the client afterwards.
using service_handler_fn = int (*)(void *context, uint32_t command, ipc_arg *args);

// Opens a listening socket at `path` as kw_ipcserver_init2 does; returns it,
// or -1.
int service_listen(const char *path);
// Serves one request on `listen_fd` with the same limits as
// ipc_server_accept2. 0 = a request was served.
int service_serve_one(int listen_fd, service_handler_fn handler, void *context);
// Serves requests until a SIGTERM or SIGINT arrives. Returns 0.
int service_run(int listen_fd, service_handler_fn handler, void *context);

// ---- Simulated clock (shared by every process of one sandbox) -------------

// Seconds the simulated wall clock (time(), local time) runs ahead of the
// machine's; negative sets it back.
int64_t clock_wall_offset();
void clock_shift_wall(int64_t seconds);
// Makes the local time read `when` (fields of struct tm, local zone) now.
void clock_set_local(const struct tm &when);
// Stops the wall clock at the current second (true) or lets it run again
// from the second it stood at (false); shifts and clock_set_local still
// move it. Holding a held clock, or running a running one, changes nothing.
void clock_hold(bool held);
bool clock_is_held();
// Makes the router's clock unset: local time reads 1970 (tm_year 70) until
// clock_set_local or clock_follow_real.
void clock_unset();
// Back to the machine's wall clock, running.
void clock_follow_real();
bool clock_is_unset();
// Moves uptime (get_run_time) forward.
void clock_advance_uptime(uint32_t seconds);

// ---- The main loop of a running program (the daemon) ----------------------
// A program's main loop calls process_timer at the start of every pass and
// reads uptime with get_run_time at every tick (the daemon ticks when the
// wall clock's second changes). The host library counts both across the
// sandbox, so a tool that moved the clocks can wait until the loop has run
// a tick that saw them.

// The pid of the latest program that ran a pass of the loop, as that
// program sees itself (in its own PID namespace); 0 before any.
int loop_pid();
// A point in the order of the counted calls: take it after changing the
// clocks, then wait with loop_wait_tick.
uint32_t loop_mark();
// Waits until the loop has run a whole tick that began after `mark` (a pass
// began after it, read uptime, and the next pass began). False when none
// did within `timeout_ms`.
bool loop_wait_tick(uint32_t mark, int timeout_ms);
// Waits until a whole pass of the loop that began after `mark` has ended,
// so that a message posted to the loop before the mark has been handled.
// False when none did within `timeout_ms`.
bool loop_wait_pass(uint32_t mark, int timeout_ms);

// ---- Events ---------------------------------------------------------------

// Sends one message to every subscriber of the group in its word at byte 8.
// Returns the number of subscribers that took it (one whose queue is full
// does not: the message is dropped for it, counted, and its next
// nlk_msg_recv answers NLK_MSG_LOST), or -1 for a malformed message.
int event_post(const void *message, uint32_t length);
// Messages dropped for the subscription of this process whose descriptor is
// `fd`, in all; 0 for a descriptor that is none.
uint32_t event_missed(int fd);
// Messages dropped for any subscriber by any poster, in all.
uint32_t event_dropped_all();

// ---- Parameter file -------------------------------------------------------

// Why the latest txt_read_parame or txt_write_parame of this process failed,
// e.g. "line 4: text longer than its field (15 bytes at most)"; empty after
// a success.
std::string param_last_error();

// ---- Counted platform calls ----------------------------------------------

// How often every process of this sandbox called `name` ("get_run_time",
// "ipc_server_accept2" or "nlk_msg_recv"; 0 for others), and the order
// number of its latest call (larger = later, across all counted calls).
uint32_t counted_calls(const char *name);
uint32_t counted_last(const char *name);

// ---- The whole router -----------------------------------------------------

// Puts the simulated router of this sandbox back to its first state (clock,
// LEDs, LAN hosts, interfaces, uplinks, user groups, failures on request);
// service processes keep their own stored state.
void router_reset();

} // namespace tavrin_host
