#include "radio_plan.h"

#include "services/wl_radio_cfg.h"

namespace radio {
namespace {

// The 5 GHz channels without radar detection, in groups of four that make
// an 80 MHz channel (149-161, centre 155); 165 stands alone.
bool five_ghz(uint8_t channel)
{
    return (channel >= 36 && channel <= 48 && channel % 4 == 0) ||
           (channel >= 149 && channel <= 165 && (channel - 149) % 4 == 0);
}

// The first channel of the 80 MHz group that holds `channel`; 0 for none.
uint8_t group_start(uint8_t channel)
{
    if (channel >= 36 && channel <= 48)
        return 36;
    if (channel >= 149 && channel <= 161)
        return 149;
    return 0;
}

// Which widths a bandwidth code allows, as bits: 1 = 20, 2 = 40, 4 = 80.
int widths_of(uint8_t code)
{
    switch (code) {
    case WL_BANDWIDTH_20: return 1;
    case WL_BANDWIDTH_40: return 2;
    case WL_BANDWIDTH_20_40: return 1 | 2;
    case WL_BANDWIDTH_80: return 4;
    case WL_BANDWIDTH_AUTO: return 1 | 2 | 4;
    default: return 0;
    }
}

int width_bit(int width) { return width == 80 ? 4 : width == 40 ? 2
                                                                : 1; }

} // namespace

uint8_t automatic_channel(int band) { return band == 0 ? 6 : 36; }

bool channel_allowed(int band, uint8_t channel)
{
    if (channel == 0)
        return true;
    return band == 0 ? channel >= 1 && channel <= 13 : five_ghz(channel);
}

int radio_plan_make(int band, uint8_t channel, uint8_t bandwidth_code, radio_plan *out)
{
    if ((band != 0 && band != 1) || !channel_allowed(band, channel))
        return -1;
    const int widths = widths_of(bandwidth_code);
    if (!widths)
        return -3;
    const uint8_t primary = channel ? channel : automatic_channel(band);
    radio_plan plan = {band == 0 ? 'g' : 'a', primary, 0, band == 1, 0, 0};
    // The widest allowed width the channel can have.
    if (band == 0) {
        if (widths & 2)
            plan.ht40 = primary <= 7 ? 1 : -1;
        else if (!(widths & 1))
            return -2;
    } else {
        const uint8_t start = group_start(primary);
        if ((widths & 4) && start) {
            plan.vht_width = 1;
            plan.vht_centre = static_cast<uint8_t>(start + 6);
            plan.ht40 = (primary - start) % 8 == 0 ? 1 : -1;
        } else if ((widths & 2) && start) {
            plan.ht40 = (primary - start) % 8 == 0 ? 1 : -1;
        } else if (!(widths & 1)) {
            return -2;
        }
    }
    *out = plan;
    return 0;
}

void out_radio_plan(text_out *out, const radio_plan &plan)
{
    out_str(out, plan.hw_mode == 'g' ? "hw_mode=g\n" : "hw_mode=a\n");
    out_str(out, "channel=");
    out_uint(out, plan.channel);
    out_str(out, "\nieee80211n=1\nwmm_enabled=1\n");
    if (plan.ht40)
        out_str(out, plan.ht40 > 0 ? "ht_capab=[HT40+]\n" : "ht_capab=[HT40-]\n");
    if (plan.vht) {
        out_str(out, "ieee80211ac=1\nvht_oper_chwidth=");
        out_uint(out, plan.vht_width);
        out_str(out, "\n");
        if (plan.vht_width) {
            out_str(out, "vht_oper_centr_freq_seg0_idx=");
            out_uint(out, plan.vht_centre);
            out_str(out, "\n");
        }
    }
}

int running_width(const hostapd_status &status)
{
    if (status.ieee80211ac && status.vht_chwidth == 1)
        return 80;
    return status.ieee80211n && status.secondary_channel != 0 ? 40 : 20;
}

uint8_t reported_bandwidth(uint8_t stored_code, int width)
{
    if (widths_of(stored_code) & width_bit(width))
        return stored_code;
    return width == 80 ? WL_BANDWIDTH_80 : width == 40 ? WL_BANDWIDTH_40
                                                       : WL_BANDWIDTH_20;
}

} // namespace radio
