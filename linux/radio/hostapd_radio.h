// One band's radio as the wireless service runs it: a hostapd process of
// its own, started with a configuration file made from the band's records,
// and the requests that read and change what it runs.
//
// SSID 0 is the radio's interface; SSID n (1-4), while on, is a BSS of its
// own interface "IFACE-n". hostapd runs while the band's radio is on and at
// least one of its SSIDs is; SSID 0 switched off while another is on keeps
// its interface without beacons (start_disabled). A change of a record or
// of the radio block restarts hostapd with the new file (a running hostapd
// cannot add or drop a BSS); a change of a MAC list is applied to the
// running hostapd through its control interface.
#pragma once

#include <stddef.h>

#include "child_run.h"
#include "mac_acl.h"
#include "radio_settings.h"
#include "replies.h"
#include "services/wl_radio_cfg.h"
#include "tavrin_wireless.h"

namespace radio {

constexpr int SSIDS = 5;
constexpr size_t RADIO_CONF_MAX = 8192;

// What a band's hostapd is made from.
struct band_records {
    const wl_ssid_cfg *ssid; // [SSIDS]
    const mac_lists *lists;  // [SSIDS]
    const wl_radio_cfg *radio;
};

struct hostapd_band {
    int band;
    tavrin_linux::child proc;
    // The file the running hostapd was started with (it holds the keys; wiped
    // when hostapd stops).
    char conf[RADIO_CONF_MAX];
    size_t conf_length;
};

// Whether the band's hostapd is to run: the band has an interface, its radio
// is on and one of its SSIDs is.
bool band_wanted(const radio_settings &s, int band, const band_records &r);

// Makes the running hostapd match the records: stops it when it is not to
// run; starts it, or restarts it when its file changes, and waits (at most
// 3 s) until it runs the file. 0, or -1 when the records cannot be run
// (a file that cannot be made or written, a hostapd that does not start or
// does not enable the radio: it is then stopped).
int band_apply(const radio_settings &s, hostapd_band *h, const band_records &r);

// Whether a hostapd of the band runs (collects it when it has ended).
bool band_running(hostapd_band *h);

// Stops the band's hostapd.
void band_stop(hostapd_band *h);

// The interface of SSID n of the band, "" when it has none.
void bss_ifname(const radio_settings &s, int band, int n, char out[IFNAME_LEN]);

// One request to the control socket of SSID n's BSS: the reply's length, or
// a CTRL_* result.
int hostapd_call(const radio_settings &s, int band, int n, const char *command, char *reply, size_t cap);

// hostapd's STATUS of the band (asked on SSID 0's interface): 0 or -1.
int band_status(const radio_settings &s, int band, hostapd_status *out);

// Gives the running BSS of SSID n the access control of `lists`, reading
// hostapd's lists back and changing only what differs (the accept list is
// complete before deny-unless-accepted is switched on), then disconnects a
// station the new control would refuse. 0, or -1 when hostapd refused or did
// not answer.
int bss_sync_acl(const radio_settings &s, int band, int n, const mac_lists &lists);

// Writes SSID n's accept and deny files, which hostapd reads at its start.
bool write_mac_files(const radio_settings &s, int band, int n, const mac_lists &lists);

} // namespace radio
