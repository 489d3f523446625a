// The simulated router's state, shared by every process of one sandbox
// through a file mapped into each of them. Only this library touches it.
#pragma once

#include <cstdint>

namespace tavrin_impl {

// One LED setting that zel_set_led applied and no zel_del_led_set has
// withdrawn yet; a setting is known by its LED number and group.
struct led_hold {
    uint8_t used;
    uint8_t value;  // 2 = dark, 0 = normal
    uint16_t led;   // the platform's LED number; 10 = every LED
    uint32_t group; // the group of the setting
    uint32_t order; // applies when it was applied, so holds list in order
};

constexpr int LED_HOLDS = 24;

// The LEDs as the platform's LED calls left them: an LED is dark while a
// held setting darkens it (its own number, or 10 for every LED).
struct led_state {
    led_hold holds[LED_HOLDS];
    uint32_t applies;   // zel_set_led calls seen
    uint32_t withdraws; // zel_del_led_set calls seen
};

// Platform calls counted across processes, so a test can watch a running
// program at work (for example, a daemon reads uptime once per tick).
enum call_counter : int {
    COUNT_RUN_TIME,      // get_run_time
    COUNT_SERVER_ACCEPT, // ipc_server_accept2
    COUNT_EVENT_RECEIVE, // nlk_msg_recv
    COUNT_LOOP_PASS,     // process_timer: the start of a pass of a program's main loop
    COUNT_LOOP_UPTIME,   // get_run_time by a program that runs a main loop (its ticks)
    COUNTERS = 16,
};

struct router_state {
    uint32_t magic;
    uint32_t version;
    int64_t wall_offset;   // seconds added to the machine's wall clock
    int64_t uptime_offset; // seconds added to the machine's uptime
    int32_t clock_unset;   // non-zero: local time reads 1970
    int32_t wall_held;     // non-zero: the machine's wall clock reads held_wall
    int64_t held_wall;
    led_state leds;
    uint32_t call_count[COUNTERS]; // by call_counter
    uint32_t call_seq;             // numbers the counted calls in order
    uint32_t last_seq[COUNTERS];   // call_seq of each counter's latest call
    int32_t loop_pid;              // the latest caller of process_timer (the daemon), as it sees itself
    uint8_t reserved[3700];
};
// The mapped file has this size; a change of layout also changes VERSION.
static_assert(sizeof(router_state) == 4176, "the router state keeps its size");

// The state of this sandbox, mapped on first use (created zeroed). Falls back
// to memory of this process when the file cannot be mapped.
router_state &router();

// Counts one call of `counter`.
void count_call(call_counter counter);

} // namespace tavrin_impl
