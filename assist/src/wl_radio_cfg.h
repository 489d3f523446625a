// The wireless service's per-band configuration block. libassist reads and
// writes it whole; only the bytes named here mean something to it, every
// other byte travels unchanged from a read to the write.
#pragma once

#include <cstdint>

#include "tavrin_abi.h"

namespace assist {

// Values of wl_radio_cfg::bandwidth_code.
enum BandwidthCode : uint8_t {
    kBandwidthAuto = 0, // "20/40/80"
    kBandwidth20 = 2,
    kBandwidth40 = 3,
    kBandwidth20_40 = 4,
    kBandwidth80 = 5,
};

} // namespace assist

struct wl_radio_cfg {
    uint8_t reserved_0;
    uint8_t radio_on; // 1 = the band's radio is on, 0 = off
    uint8_t reserved_2[8];
    uint8_t bandwidth_code; // assist::BandwidthCode
    uint8_t reserved_11[8];
    uint8_t channel;   // the band's channel setting
    uint8_t aux_value; // reported only
    uint8_t reserved_21[10507];
};
TAVRIN_CHECK_SIZE(struct wl_radio_cfg, 10528);
TAVRIN_CHECK_OFFSET(struct wl_radio_cfg, radio_on, 1);
TAVRIN_CHECK_OFFSET(struct wl_radio_cfg, bandwidth_code, 10);
TAVRIN_CHECK_OFFSET(struct wl_radio_cfg, channel, 19);
TAVRIN_CHECK_OFFSET(struct wl_radio_cfg, aux_value, 20);
