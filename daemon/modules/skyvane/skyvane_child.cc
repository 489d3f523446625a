// Supervision of the one sl_snd child. Rules: at most one child, and one only
// while the switch is on; the child is collected by its pid, never by "any
// child"; a pid is signalled only while it is positive and not yet collected,
// and a killed child is remembered until it is collected; 180 s after the
// switch went on, the switch goes off and that is saved.
//
// sl_snd's argument list comes from band 0's first SSID and the quid. The key
// is one of the arguments because the peer takes it there (anyone on the
// router can read it in the process list); the daemon keeps no other copy of
// it.
#include <signal.h>
#include <string.h>
#include <time.h>

#include "module_api.h"
#include "secret_wipe.h"
#include "skyvane_state.h"
#include "tavrin_time.h"
#include "tavrin_wireless.h"

namespace {

// How long a stop waits for the oldest killed child when every slot holds
// one: well within the 200 ms a client gives the daemon's answer, as a stop
// may run inside a request.
constexpr int KILLED_WAIT_MS = 50;

// Copies at most the field's own bytes, and at most what a slot holds.
void put(sl_snd_args *area, int *n, const char *text, size_t field)
{
    const size_t len = strnlen(text, field < SL_SND_ARG_SIZE - 1 ? field : SL_SND_ARG_SIZE - 1);
    memcpy(area->slot[*n], text, len);
    area->slot[*n][len] = '\0';
    ++*n;
}

void put(sl_snd_args *area, int *n, const char *text) { put(area, n, text, SL_SND_ARG_SIZE - 1); }

void collect_killed()
{
    for (int &slot : skyvane_state.killed)
        if (slot > 0 && skyvane_seam().collect(slot) != 0)
            slot = 0; // collected, or not ours any more: never signalled again
}

bool take_free_slot(int pid)
{
    for (int &slot : skyvane_state.killed)
        if (slot == 0) {
            slot = pid;
            return true;
        }
    return false;
}

// A killed child is remembered until it is collected.
void remember_killed(int pid)
{
    if (take_free_slot(pid))
        return;
    // Every slot taken since the last tick: those SIGKILL has ended go now.
    collect_killed();
    if (take_free_slot(pid))
        return;
    // Each one left is still in the kernel (a child stuck on a device, say).
    // The oldest gets KILLED_WAIT_MS; if it outlasts that it is forgotten, a
    // zombie until the daemon ends, and never signalled again.
    int(&killed)[SKYVANE_KILLED_SLOTS] = skyvane_state.killed;
    for (int i = 0; i < KILLED_WAIT_MS && skyvane_seam().collect(killed[0]) == 0; ++i) {
        timespec ms{0, 1000000L};
        nanosleep(&ms, nullptr);
    }
    memmove(killed, killed + 1, sizeof killed - sizeof killed[0]);
    killed[SKYVANE_KILLED_SLOTS - 1] = pid;
}

int launch()
{
    sl_snd_args &area = skyvane_state.area;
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
    secret_wipe(&area, sizeof area); // the key lives on in the child's argv only
    if (pid <= 0)
        return -1; // the tick tries again
    skyvane_state.rec.pid = pid;
    return 0;
}

} // namespace

bool skyvane_running() { return skyvane_state.launching && skyvane_state.rec.enable != 0; }

void skyvane_started() { skyvane_state.launching = true; }

void skyvane_forget_start() { skyvane_state.launching = false; }

void skyvane_stop()
{
    const int pid = skyvane_state.rec.pid;
    skyvane_state.rec.pid = 0;
    if (pid <= 0)
        return;
    skyvane_seam().signal(pid, SIGKILL);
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
    skyvane_state.rec.start_time = get_run_time();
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
    if (skyvane_state.rec.enable != 0 && skyvane_state.rec.start_time <= uptime_now &&
        uptime_now - skyvane_state.rec.start_time >= SKYVANE_ON_SECONDS) {
        skyvane_state.rec.enable = 0;
        skyvane_stop();
        config_changed(); // saved, so a restart does not broadcast again unasked
    }
    collect_killed();
    const int pid = skyvane_state.rec.pid;
    if (pid > 0 && skyvane_seam().collect(pid) != 0)
        skyvane_state.rec.pid = 0; // it ended by itself
    // Respawn after an end, retry after a failed launch: same stamp.
    if (skyvane_running() && skyvane_state.rec.pid == 0)
        launch();
}

int build_sl_snd_args(sl_snd_args *area)
{
    if (!area)
        return -1;
    wl_ssid_cfg ssid;
    memset(&ssid, 0, sizeof ssid);
    ssid.size = WL_SSID_CFG_SIZE;
    if (wl_get_ssid(0, 0, &ssid) < 0) {
        secret_wipe(&ssid, sizeof ssid);
        return -1;
    }
    // An empty name is an empty slot, which would end the list right there.
    if (ssid.ssid[0] == '\0') {
        secret_wipe(&ssid, sizeof ssid);
        return -1;
    }
    int n = 0;
    put(area, &n, "sl_snd");
    put(area, &n, "-d");
    put(area, &n, "wlan0");
    put(area, &n, "-s");
    put(area, &n, ssid.ssid, sizeof ssid.ssid);
    put(area, &n, "-t");
    put(area, &n, "1000000");
    put(area, &n, "-v");
    put(area, &n, "14200");
    put(area, &n, "-c");
    put(area, &n, "1");
    if (ssid.cipher != 0 && ssid.key[0] != '\0') {
        put(area, &n, "-k");
        put(area, &n, ssid.key, sizeof ssid.key - 1);
    }
    put(area, &n, "-u");
    if (skyvane_state.rec.quid[0] != '\0')
        put(area, &n, skyvane_state.rec.quid, sizeof skyvane_state.rec.quid);
    else
        put(area, &n, "1");
    secret_wipe(&ssid, sizeof ssid);
    return 0;
}
