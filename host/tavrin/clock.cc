// The simulated router's clocks. The wall clock is the machine's plus an
// offset kept in the shared router state; this library also provides time()
// itself, so that a program linked against it (the daemon) reads the
// simulated wall clock through the ordinary call, on the router the real one.
#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "fake_hooks.h"
#include "router_state.h"
#include "tavrin_host.h"
#include "tavrin_host_lan.h"
#include "tavrin_time.h"

namespace {

int64_t machine_wall()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

int64_t machine_uptime()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return ts.tv_sec;
}

int64_t sim_wall()
{
    const tavrin_impl::router_state &r = tavrin_impl::router();
    return (r.wall_held ? r.held_wall : machine_wall()) + r.wall_offset;
}

// Whether this process runs the platform's main loop: it has called
// process_timer, which a program calls at the start of every pass.
bool runs_loop = false;

// This process's pid, asked of the kernel once rather than in every pass of
// the loop (the C library no longer caches it); a forked child asks again.
pid_t own_pid = 0;

void forget_own_pid() { own_pid = 0; }

pid_t pid_of_this_process()
{
    static const bool watching_forks = pthread_atfork(nullptr, nullptr, forget_own_pid) == 0;
    if (!watching_forks)
        return getpid();
    if (own_pid == 0)
        own_pid = getpid();
    return own_pid;
}

} // namespace

extern "C" time_t time(time_t *out)
{
    time_t now = static_cast<time_t>(sim_wall());
    if (out)
        *out = now;
    return now;
}

extern "C" int process_timer(void)
{
    runs_loop = true;
    tavrin_impl::count_call(tavrin_impl::COUNT_LOOP_PASS);
    tavrin_impl::router().loop_pid = static_cast<int32_t>(pid_of_this_process());
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"process_timer", {}, {}, {}, {}}; }, &scripted))
        return scripted;
    return 0;
}

extern "C" uint32_t get_run_time(void)
{
    tavrin_impl::count_call(tavrin_impl::COUNT_RUN_TIME);
    if (runs_loop)
        tavrin_impl::count_call(tavrin_impl::COUNT_LOOP_UPTIME);
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"get_run_time", {}, {}, {}, {}}; }, &scripted))
        return static_cast<uint32_t>(scripted);
    return static_cast<uint32_t>(machine_uptime() + tavrin_impl::router().uptime_offset);
}

extern "C" int get_now_tm(struct tm *out)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"get_now_tm", {}, {}, {}, {out}}; }, &scripted))
        return scripted;
    if (!out)
        return -1;
    if (tavrin_impl::router().clock_unset) {
        // An unset clock counts from the epoch at boot.
        time_t since_boot = static_cast<time_t>(get_run_time() % 86400u);
        gmtime_r(&since_boot, out);
        return 0;
    }
    time_t now = static_cast<time_t>(sim_wall());
    localtime_r(&now, out);
    return 0;
}

namespace tavrin_host {

int64_t clock_wall_offset() { return tavrin_impl::router().wall_offset; }

void clock_shift_wall(int64_t seconds) { tavrin_impl::router().wall_offset += seconds; }

void clock_set_local(const struct tm &when)
{
    struct tm copy = when;
    copy.tm_isdst = -1;
    time_t target = mktime(&copy);
    tavrin_impl::router_state &r = tavrin_impl::router();
    r.wall_offset = static_cast<int64_t>(target) - (r.wall_held ? r.held_wall : machine_wall());
    r.clock_unset = 0;
}

void clock_hold(bool held)
{
    tavrin_impl::router_state &r = tavrin_impl::router();
    if ((r.wall_held != 0) == held)
        return; // a second hold keeps the held second, a second run the pace
    const int64_t now = machine_wall();
    if (held) {
        r.held_wall = now;
    } else {
        // Runs on from the held second: the time it stood still is not
        // made up for.
        r.wall_offset += r.held_wall - now;
    }
    r.wall_held = held ? 1 : 0;
}

bool clock_is_held() { return tavrin_impl::router().wall_held != 0; }

void clock_unset() { tavrin_impl::router().clock_unset = 1; }

void clock_follow_real()
{
    tavrin_impl::router_state &r = tavrin_impl::router();
    r.wall_offset = 0;
    r.clock_unset = 0;
    r.wall_held = 0;
}

bool clock_is_unset() { return tavrin_impl::router().clock_unset != 0; }

void clock_advance_uptime(uint32_t seconds) { tavrin_impl::router().uptime_offset += seconds; }

void router_reset()
{
    tavrin_impl::router_state &r = tavrin_impl::router();
    r.wall_offset = 0;
    r.uptime_offset = 0;
    r.clock_unset = 0;
    r.wall_held = 0;
    std::memset(&r.leds, 0, sizeof r.leds);
    std::memset(r.call_count, 0, sizeof r.call_count);
    std::memset(r.last_seq, 0, sizeof r.last_seq);
    r.call_seq = 0;
    r.loop_pid = 0;
    lan_reset();
}

} // namespace tavrin_host
