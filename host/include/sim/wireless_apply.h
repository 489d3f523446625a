// The wireless service's applying of changes: apply-immediately (30041)
// and the deferral period (30040), kept per band in the model's store.
// Every applied change, a radio write included, posts the Wi-Fi change
// message of tavrin_event.h.
#pragma once

#include <cstdint>

namespace tavrin_sim {

class wireless_model;
struct block_kind;

// What the store keeps of each band, in the file "apply" of the model's
// directory.
struct wireless_apply_state {
    struct {
        uint32_t applies; // changes applied; the change message's payload word
        uint32_t defers;  // periods set
        int32_t period;   // the latest period (0 before any)
    } band[2];
};

// The store's block of that state.
extern const block_kind APPLY_BLOCK;

// The band's stored settings changed and took effect: counts it and posts
// the change message (band code at byte 16, the count as payload word).
void wireless_applied(wireless_model &model, int band);

// Posts the Wi-Fi change message for `band` with `payload`; `ssid` is the
// SSID number whose record changed, 0 for a change of the band. The number
// of subscribers reached, or -1.
int post_wifi_change(int band, uint32_t payload, uint32_t ssid);

} // namespace tavrin_sim
