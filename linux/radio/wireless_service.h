// The wireless service on hostapd: the platform's SSID records, MAC filter
// lists and radio blocks of both bands, answered at the wireless service's
// socket (ipc_clientcall service 1) with the commands libassist and the
// platform calls send, applied to each band's hostapd and read back from it.
//
// Commands (argument 1 is the band, 0 or 1; services/wl_radio_cfg.h,
// wl_apply.h and wl_ssid_service.h):
//   30042 band query    answer 1 while the band has a radio, else 0
//   29985 radio read    arg 2: the 10528-byte block, as hostapd runs it
//   29986 radio write   arg 2: the block; -1 for a channel or bandwidth the
//                       band does not allow or hostapd does not take
//   30040 defer period  arg 2: period > 0 (kept; changes apply at once)
//   30041 apply now     makes hostapd run the records; posts a change
//   30027 filter off    arg 2: SSID, arg 3: the 701-byte block: both lists
//                       emptied, hostapd's access control off
//   0xF101 SSID read    arg 2: SSID, arg 3: wl_ssid_cfg (size 388)
//   0xF102 SSID write   arg 2: SSID, arg 3: wl_ssid_cfg; -1 refused
//   0xF103 list dump    arg 2: SEL(ssid, kind, 0), arg 3: list; the count
//   0xF104 list change  arg 2: SEL(ssid, kind, op), arg 3: the address
// A malformed request is answered -22; an SSID that cannot be read now
// (its band's hostapd does not answer) -5.
#pragma once

#include <stdint.h>

#include "hostapd_radio.h"
#include "tavrin_ipc.h"

namespace radio {

// What the service keeps, owner-only, in STATE_DIR/wireless.
struct wireless_state {
    uint32_t version;
    uint32_t applies[BANDS]; // changes applied, per band: the event's payload
    int32_t defer_period[BANDS];
    wl_ssid_cfg ssid[BANDS][SSIDS];
    mac_lists lists[BANDS][SSIDS];
    wl_radio_cfg radio[BANDS];
};

struct wireless_service {
    const radio_settings *settings;
    wireless_state state;
    hostapd_band band[BANDS];
    long long retry_at[BANDS]; // when a hostapd that ended is started again
};

// Loads the state (or makes the first one: SSID 0 of each band on, WPA2 with
// a key of its own drawn at random, the others off), then starts each band.
void wireless_start(wireless_service *w, const radio_settings *s);

// One request (request_fn form, `context` the service).
int wireless_request(void *context, uint32_t command, ipc_arg *args);

// Every second: a hostapd that ended unasked is started again (at most once
// in 10 s).
void wireless_tick(void *context);

// Stops both bands' hostapd.
void wireless_stop(void *context);

// The first state (exposed for tests): `key_source` gives random bytes
// (null, or fewer than asked: SSID 0 stays off without a key).
void wireless_first_state(wireless_state *st, int (*key_source)(uint8_t *, int));

} // namespace radio
