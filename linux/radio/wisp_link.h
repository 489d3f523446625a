// The WISP uplink: the upstream network the app chose (the WISP service's
// records of services/wisp.h) as a network of wpa_supplicant, and the
// association wpa_supplicant reports as the service's configuration file,
// which get_ass_wisp_bssid reads.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "replies.h"
#include "services/wisp.h"
#include "text.h"

namespace radio {

// The network to join. Holds the key: wipe it after use.
struct station_network {
    uint8_t ssid[WISP_SSID_MAX];
    uint8_t ssid_length;
    uint8_t bssid[6]; // all zero: any access point of that name
    uint8_t security; // the codes as the app sent them (for the file)
    uint8_t cipher;
    uint16_t channel;
    uint16_t bandwidth;
    wpa_security sec;
    char key[WISP_KEY_MAX + 1];
};

// The network of the two records: 0; -1 for records the service refuses
// (size not 64, an empty name, a security and cipher pair that
// station_security refuses: "share", "wpa", "wpa2", a code without a name);
// -2 for a key wpa_supplicant cannot take (a pre-shared-key mode needs 8-63
// printable characters or 64 hex digits).
int station_network_of(const wisp_ssid_rec &names, const wisp_radio_rec &radio, station_network *out);

// The `n`-th SET_NETWORK command (n = 0, 1, ...) that gives network `id`
// the settings of `net`; false once there are no more. The name goes as
// hex and the passphrase quoted (station_network_of refused one holding
// a quote), so no byte of either can end the command. A command with
// the key: the caller wipes the buffer.
bool station_command(const station_network &net, int id, int n, text_out *out);

// The WISP configuration file: "enable=1;;" on its own line, then the
// network's items on the next, with "bssid=" the access point wpa_supplicant
// reports while associated (state COMPLETED) and no "bssid=" while not
// (get_ass_wisp_bssid then says there is none); "wpa_state=" says how far
// wpa_supplicant got. `link` null: wpa_supplicant did not answer. With
// `net` null only the enable line is written (enable=0: no uplink).
void out_wisp_config(text_out *out, const station_network *net, const supplicant_status *link);

// The access point the uplink is associated with; false while it is not.
bool associated_bssid(const supplicant_status &link, uint8_t bssid[6]);

} // namespace radio
