// The broadcaster's state and steps, shared by the module's files.
#pragma once

#include "orvane/skyvane_cfg.h"

#define SL_SND_ARG_SLOTS 50
#define SL_SND_ARG_SIZE 128

// One argument per slot, NUL-terminated; the first empty slot ends the list.
struct sl_snd_args {
    char slot[SL_SND_ARG_SLOTS][SL_SND_ARG_SIZE];
};

extern skyvane_cfg skyvane_rec;
// The area a launch is prepared in; it holds the key only until the fork.
extern sl_snd_args skyvane_area;

// Fills `area` (zeroed by the caller) with sl_snd's arguments from band 0's
// first SSID and the quid: 0, or -1 when the area is null, the SSID cannot
// be read or has no name.
int build_sl_snd_args(sl_snd_args *area);

// Supervision of the one sl_snd child (skyvane_child.cc).
void skyvane_switch_on();    // the switch went from off to on: stamp the time, start
void skyvane_start();        // end any child, then launch a new one
void skyvane_stop();         // end the child, if any
void skyvane_restart();      // on the Wi-Fi change: a new child, same stamp, while on
void skyvane_tick();         // timed switch-off, collecting, respawn and retry
void skyvane_forget_start(); // no launches until the next CTRL_START
void skyvane_started();      // CTRL_START: launches allowed
bool skyvane_running();      // a switch-on session may have a child (started and on)
// Wipes the argument area and the key's other copies.
void skyvane_wipe(void *p, unsigned long n);
