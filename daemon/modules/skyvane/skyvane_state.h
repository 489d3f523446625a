// The broadcaster's state and the routines its files share: the control,
// the record and its section (skyvane_control.cc), the supervision of the one
// sl_snd child and its argument list (skyvane_child.cc), and the real
// processes behind the seam (child_process.cc).
#pragma once

#include <stdint.h>

#include "orvane/skyvane_cfg.h"

#define SL_SND_ARG_SLOTS 50
#define SL_SND_ARG_SIZE 128
#define SKYVANE_KILLED_SLOTS 16

// One argument per slot, NUL-terminated; the first empty slot ends the list.
struct sl_snd_args {
    char slot[SL_SND_ARG_SLOTS][SL_SND_ARG_SIZE];
};

// The module's state, one record for the life of the daemon.
struct skyvane_module_state {
    skyvane_cfg rec; // state, configuration and the IPC record in one
    // The switch as the module last acted on it: a reload writes the record
    // without the module seeing it, so CTRL_LOADED compares with this.
    int32_t acted_enable;
    // CTRL_START came and no CTRL_STOP since: children may be launched.
    bool launching;
    // Ended with a signal, not yet collected; 0 = a free slot.
    int killed[SKYVANE_KILLED_SLOTS];
    // The area a launch is prepared in; it holds the key only until the fork.
    sl_snd_args area;
};
extern skyvane_module_state skyvane_state;

// Fills `area` (zeroed by the caller) with sl_snd's arguments from band 0's
// first SSID and the quid: 0, or -1 when the area is null, the SSID cannot
// be read or has no name.
int build_sl_snd_args(sl_snd_args *area);

// Supervision of the one sl_snd child.
void skyvane_switch_on();    // the switch went from off to on: stamp the time, start
void skyvane_start();        // end any child, then launch a new one
void skyvane_stop();         // end the child, if any
void skyvane_restart();      // on the Wi-Fi change: a new child, same stamp, while on
void skyvane_tick();         // timed switch-off, collecting, respawn and retry
void skyvane_forget_start(); // no launches until the next CTRL_START
void skyvane_started();      // CTRL_START: launches allowed
bool skyvane_running();      // a switch-on session may have a child (started and on)

// The module's only contact with processes: start, signal and collect. The
// daemon uses real processes; tests put a recording seam in their place and
// check the supervision rules without any process.
struct child_seam {
    // Forks and, in the child, executes argv[0] through the search path with
    // only descriptors 0-2 and default signal dispositions; the child's pid,
    // or -1 when no process could be made.
    int (*launch)(char *const argv[]);
    // Sends `sig` to `pid` (only ever a positive pid not yet collected).
    int (*signal)(int pid, int sig);
    // Collects `pid` if it has ended, without waiting: `pid` once collected,
    // 0 while it runs, negative when it is no child of this process.
    int (*collect)(int pid);
};

// Real processes.
extern const child_seam process_seam;

// The seam in use (process_seam unless a test replaced it); null restores it.
const child_seam &skyvane_seam();
void skyvane_use_seam(const child_seam *seam);
