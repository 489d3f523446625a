// The WISP service: the upstream network the app hands over at
// "/tmp/igd_wisp_ipc" (command 9, services/wisp.h) joined by the uplink
// interface through wpa_supplicant's control interface, and the WISP
// configuration file that get_ass_wisp_bssid reads written from the
// association wpa_supplicant reports (checked every second).
//
// The network (key included) is kept owner-only in STATE_DIR/wisp and
// given to wpa_supplicant again whenever it starts; the key goes to
// wpa_supplicant only over its socket, never into its configuration file or
// on a command line. With `supplicant_program` set the service starts
// wpa_supplicant on the uplink itself (and again if it ends); otherwise
// one must serve the uplink at the control directory.
//
// Command 9: arg 1 the 202-byte wisp_ssid_rec, arg 2 the 64-byte
// wisp_radio_rec, arg 3 the integer 0. 0 = taken and handed to
// wpa_supplicant; -1 malformed; -2 a network the uplink cannot join (a
// security or cipher it cannot use, a key it cannot take); -3
// wpa_supplicant did not answer or refused (the network kept before stays).
#pragma once

#include <stdint.h>

#include "child_run.h"
#include "radio_settings.h"
#include "replies.h"
#include "services/wisp.h"
#include "tavrin_ipc.h"

namespace radio {

struct wisp_state {
    uint32_t version;
    uint32_t configured;
    wisp_ssid_rec names;
    wisp_radio_rec radio;
};

struct wisp_service {
    const radio_settings *settings;
    wisp_state state;
    tavrin_linux::child supplicant;
    bool given;             // wpa_supplicant has the network
    supplicant_status link; // what it reported last
    bool link_known;
    long long retry_at;
};

void wisp_start(wisp_service *w, const radio_settings *s);
int wisp_request(void *context, uint32_t command, ipc_arg *args);
void wisp_tick(void *context);
void wisp_stop(void *context);

} // namespace radio
