// The main loop of a running program (the daemon) as the host library sees
// it: each pass starts with process_timer, each tick reads uptime with
// get_run_time, and both are counted in the shared router state with their
// order (router_state.h). A tool that moves the clocks waits here until the
// loop has acted on them, without the daemon knowing that it is watched.
#include <time.h>

#include "router_state.h"
#include "tavrin_host.h"

namespace {

uint32_t latest(tavrin_impl::call_counter counter)
{
    return __atomic_load_n(&tavrin_impl::router().last_seq[counter], __ATOMIC_ACQUIRE);
}

int64_t now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void pause_briefly()
{
    timespec ts{0, 2000000}; // 2 ms: a tick of the loop takes far longer to come
    nanosleep(&ts, nullptr);
}

} // namespace

namespace tavrin_host {

int loop_pid() { return tavrin_impl::router().loop_pid; }

uint32_t loop_mark() { return __atomic_load_n(&tavrin_impl::router().call_seq, __ATOMIC_ACQUIRE); }

bool loop_wait_tick(uint32_t mark, int timeout_ms)
{
    // Three steps, each seen through the latest order number of its call:
    // a pass began after the mark, so it reads the clocks as they are now;
    // then the loop read uptime, which only a tick does, in that pass or a
    // later one; then a further pass began, so that tick has run to its end.
    const int64_t end = now_ms() + timeout_ms;
    uint32_t pass = 0, tick = 0;
    for (;;) {
        if (pass == 0 && latest(tavrin_impl::COUNT_LOOP_PASS) > mark)
            pass = latest(tavrin_impl::COUNT_LOOP_PASS);
        if (pass != 0 && tick == 0 && latest(tavrin_impl::COUNT_LOOP_UPTIME) > pass)
            tick = latest(tavrin_impl::COUNT_LOOP_UPTIME);
        if (tick != 0 && latest(tavrin_impl::COUNT_LOOP_PASS) > tick)
            return true;
        if (now_ms() >= end)
            return false;
        pause_briefly();
    }
}

bool loop_wait_pass(uint32_t mark, int timeout_ms)
{
    // A message posted before the mark waits in the loop's socket: the pass
    // under way at the mark takes it, or the next one does; once a pass
    // that began after the mark has ended, it has been handled.
    const int64_t end = now_ms() + timeout_ms;
    uint32_t pass = 0;
    for (;;) {
        const uint32_t latest_pass = latest(tavrin_impl::COUNT_LOOP_PASS);
        if (pass == 0 && latest_pass > mark)
            pass = latest_pass;
        else if (pass != 0 && latest_pass > pass)
            return true;
        if (now_ms() >= end)
            return false;
        pause_briefly();
    }
}

} // namespace tavrin_host
