// A band's channel and bandwidth (the wireless service's wl_radio_cfg
// bytes 19 and 10) as hostapd runs them, and back from what hostapd reports.
#pragma once

#include <stdint.h>

#include "replies.h"
#include "text.h"

namespace radio {

// What hostapd is told for one band.
struct radio_plan {
    char hw_mode;       // 'g' (2.4 GHz) or 'a' (5 GHz)
    uint8_t channel;    // the 20 MHz primary channel
    int8_t ht40;        // 0 (20 MHz), 1 ([HT40+]) or -1 ([HT40-])
    bool vht;           // ieee80211ac (5 GHz only)
    uint8_t vht_width;  // vht_oper_chwidth: 0 (20/40), 1 (80)
    uint8_t vht_centre; // vht_oper_centr_freq_seg0_idx for 80 MHz
};

// The channel hostapd runs when the setting is 0 (automatic): hostapd's own
// channel survey needs driver support and a build option a router may lack.
uint8_t automatic_channel(int band);

// Whether the band takes `channel` as a setting: 0 (automatic); 1-13 on
// 2.4 GHz; on 5 GHz the channels that need no radar detection (36-48 and
// 149-165), since this service does not run a channel availability check.
bool channel_allowed(int band, uint8_t channel);

// The plan for a band's channel setting and bandwidth code (WL_BANDWIDTH_*):
// 0, -1 a channel the band does not allow, -2 a bandwidth the band or the
// channel cannot have ("80" on 2.4 GHz; "40" on 5 GHz channel 165, which has
// no partner), -3 an unknown bandwidth code. "20/40" and "20/40/80" take the
// widest the channel allows; hostapd may still run 20 MHz on 2.4 GHz when
// its coexistence scan finds overlapping networks.
int radio_plan_make(int band, uint8_t channel, uint8_t bandwidth_code, radio_plan *out);

// hostapd's radio lines for `plan` (hw_mode, channel, ieee80211n/ac,
// wmm_enabled, ht_capab, vht_oper_*).
void out_radio_plan(text_out *out, const radio_plan &plan);

// The width hostapd runs (20, 40 or 80 MHz) by its STATUS.
int running_width(const hostapd_status &status);

// The bandwidth code to report for what hostapd runs: the stored code while
// it allows the running width (so "20/40" stays "20/40"), otherwise the code
// of the running width ("20", "40", "80").
uint8_t reported_bandwidth(uint8_t stored_code, int width);

} // namespace radio
