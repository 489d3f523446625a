// Supervision of the one sl_snd child. Rules: at most one child, and one only
// while the switch is on; the child is collected by its pid, never by "any
// child"; a pid is signalled only while it is positive and not yet collected,
// and a killed child is remembered until it is collected; 180 s after the
// switch went on, the switch goes off and that is saved.
#include <string.h>
#include <time.h>

#include "child_seam.h"
#include "module_api.h"
#include "secret_wipe.h"
#include "skyvane_state.h"
#include "tavrin_time.h"

namespace {

constexpr int KILL_SIGNAL = 9;
constexpr int KILLED_SLOTS = 16;

// Ended with a signal, not yet collected.
int killed[KILLED_SLOTS];
// CTRL_START came and no CTRL_STOP since: children may be launched.
bool launching;
void remember_killed(int pid)
{
    for (int &slot : killed)
        if (slot == 0) {
            slot = pid;
            return;
        }
    // Every slot taken within one second: collect the oldest now. It was sent
    // SIGKILL, so the wait is a moment; bounded all the same.
    for (int i = 0; i < 1000 && skyvane_seam().collect(killed[0]) == 0; ++i) {
        timespec ms{0, 1000000L};
        nanosleep(&ms, nullptr);
    }
    memmove(killed, killed + 1, sizeof killed - sizeof killed[0]);
    killed[KILLED_SLOTS - 1] = pid;
}

void collect_killed()
{
    for (int &slot : killed)
        if (slot > 0 && skyvane_seam().collect(slot) != 0)
            slot = 0; // collected, or not ours any more: never signalled again
}

int launch()
{
    sl_snd_args &area = skyvane_area;
    memset(&area, 0, sizeof area);
    if (build_sl_snd_args(&area) != 0)
        return -1;
    char *argv[SL_SND_ARG_SLOTS + 1];
    int n = 0;
    while (n < SL_SND_ARG_SLOTS && area.slot[n][0] != '\0') {
        argv[n] = area.slot[n];
        ++n;
    }
    argv[n] = nullptr;
    const int pid = skyvane_seam().launch(argv);
    skyvane_wipe(&area, sizeof area); // the key lives on in the child's argv only
    if (pid <= 0)
        return -1; // the tick tries again
    skyvane_rec.pid = pid;
    return 0;
}

} // namespace

sl_snd_args skyvane_area;

void skyvane_wipe(void *p, unsigned long n) { secret_wipe(p, n); }

bool skyvane_running() { return launching && skyvane_rec.enable != 0; }

void skyvane_started() { launching = true; }

void skyvane_forget_start() { launching = false; }

void skyvane_stop()
{
    const int pid = skyvane_rec.pid;
    skyvane_rec.pid = 0;
    if (pid <= 0)
        return;
    skyvane_seam().signal(pid, KILL_SIGNAL);
    remember_killed(pid);
}

void skyvane_start()
{
    skyvane_stop();
    if (skyvane_running())
        launch();
}

void skyvane_switch_on()
{
    // get_run_time, not uptime_now: at CTRL_START no tick has set it yet.
    skyvane_rec.start_time = get_run_time();
    skyvane_start();
}

void skyvane_restart()
{
    if (skyvane_running())
        skyvane_start();
}

void skyvane_tick()
{
    // The stamp comes from the run time and may be a second ahead of
    // uptime_now until the next real tick (a tick sent over IPC does not
    // refresh it): ahead is not elapsed.
    if (skyvane_rec.enable != 0 && skyvane_rec.start_time <= uptime_now &&
        uptime_now - skyvane_rec.start_time >= SKYVANE_ON_SECONDS) {
        skyvane_rec.enable = 0;
        skyvane_stop();
        config_changed(); // saved, so a restart does not broadcast again unasked
    }
    collect_killed();
    const int pid = skyvane_rec.pid;
    if (pid > 0 && skyvane_seam().collect(pid) != 0)
        skyvane_rec.pid = 0; // it ended by itself
    // Respawn after an end, retry after a failed launch: same stamp.
    if (skyvane_running() && skyvane_rec.pid == 0)
        launch();
}
