// The simulated wireless service's SSIDs: ten wl_ssid_cfg (two bands, SSIDs
// 0-4), a black and a white MAC list of at most 32 addresses per SSID, the
// filter switch-off mark of command 30027 and the quick-setup mark, all in
// the model's store (files "ssids", "mac_lists", "ssid_state", created
// owner-only since they hold keys). The commands and controls the service
// answers for them are in services/wl_ssid_service.h.
//
// Every applied change of an SSID record (WL_SSID_CMD_SET or the
// WL_SSID_CTL_PUT control) posts the Wi-Fi change message of
// tavrin_event.h (group 6, kind 6, code 2 or 7 by band, SSID number at byte
// 44) on the event bus.
//
// In-process tests use the functions below on the model they route to.
#pragma once

#include <cstdint>

#include "tavrin_wireless.h"
#include "sim/wireless_model.h"

namespace tavrin_sim {

// The first state of SSID `ssid` of `band`: SSID 0 of each band on with
// "wpa2psk"/"aes" and a key, the others off and open, each its own hw_addr;
// unnamed bytes a fixed pattern.
void initial_ssid(int band, int ssid, wl_ssid_cfg *cfg);

// The stored record (no checks, no failures).
wl_ssid_cfg stored_ssid(wireless_model &model, int band, int ssid);
// Stores `cfg` as given, as the WL_SSID_CTL_PUT control does (posts the
// change message).
void put_ssid(wireless_model &model, int band, int ssid, const wl_ssid_cfg &cfg);
// Reads of the SSID fail (true) or work again (false).
void set_ssid_unreadable(wireless_model &model, int band, int ssid, bool unreadable);

// The list of `kind` (WL_MAC_KIND_WHITE / _BLACK): replaced by `count`
// addresses (6 bytes each, at most 32), read into `out` (192 bytes; returns
// the count).
void set_mac_list(wireless_model &model, int band, int ssid, int kind, const uint8_t *macs, int count);
int mac_list(wireless_model &model, int band, int ssid, int kind, uint8_t *out);
// Whether command 30027 switched the SSID's filter off since the last add.
bool mac_filter_off(wireless_model &model, int band, int ssid);

// The quick-setup mark: pending in the first state.
bool setup_pending(wireless_model &model);
void set_setup_pending(wireless_model &model, bool pending);

} // namespace tavrin_sim
