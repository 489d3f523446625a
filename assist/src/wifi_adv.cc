// Advanced radio settings: the channel and bandwidth of each band, read from
// and written to the wireless service's wl_radio_cfg.
#include <string.h>

#include "assist.h"
#include "bands.h"
#include "results.h"
#include "wireless_service.h"

namespace {

using assist::put_text;

struct bandwidth_name {
    uint8_t code;
    const char *text;
};

// Both directions. Code 0 reads back as the text that writes it, so a read
// after such a write reports what was written.
const bandwidth_name BANDWIDTHS[] = {
    {WL_BANDWIDTH_20, "20"},
    {WL_BANDWIDTH_40, "40"},
    {WL_BANDWIDTH_20_40, "20/40"},
    {WL_BANDWIDTH_80, "80"},
    {WL_BANDWIDTH_AUTO, "20/40/80"},
};

const char *bandwidth_text(uint8_t code)
{
    for (const bandwidth_name &b : BANDWIDTHS)
        if (b.code == code)
            return b.text;
    return nullptr;
}

// The code of a text, or -1 for a text outside the table. The field need
// not hold a NUL: at most its 16 bytes are compared.
int bandwidth_code(const char (&field)[16])
{
    for (const bandwidth_name &b : BANDWIDTHS)
        if (strncmp(field, b.text, sizeof field) == 0)
            return b.code;
    return -1;
}

// What a failed step of reading one band returns.
struct read_codes {
    int unavailable; // the band query answered 0
    int read_failed; // reading wl_radio_cfg failed
    bool band_first; // write `band` before reading the block
};

int read_band(int band, ass_wifi_adv_conf *out, const read_codes &codes)
{
    if (assist::band_query(band) == 0)
        return codes.unavailable;
    if (codes.band_first)
        put_text(out->band, assist::band_text(band));
    assist::radio_block block;
    if (!block.get() || assist::radio_read(band, block.get()) != 0)
        return codes.read_failed;
    if (!codes.band_first)
        put_text(out->band, assist::band_text(band));
    out->channel = block.get()->channel;
    out->aux_value = block.get()->aux_value;
    if (const char *text = bandwidth_text(block.get()->bandwidth_code))
        put_text(out->bandwidth, text);
    return 0;
}

} // namespace

extern "C" ASS_API int get_ass_wifi_adv_conf_by_mode(ass_wifi_adv_conf *out, const char *band)
{
    using namespace get_ass_wifi_adv_conf_by_mode_result;
    if (!out || !band)
        return NULL_ARGUMENT;
    const int b = assist::band_from_text(band);
    if (b < 0)
        return UNKNOWN_BAND;
    return read_band(b, out, read_codes{BAND_UNAVAILABLE, READ_FAILED, false});
}

extern "C" ASS_API int get_all_ass_wifi_adv_conf(ass_wifi_adv_conf *out, int count)
{
    using namespace get_all_ass_wifi_adv_conf_result;
    if (count <= 0 || !out)
        return BAD_ARGUMENT;
    const read_codes codes{BAND_UNAVAILABLE, READ_FAILED, true};
    int result = read_band(0, &out[0], codes);
    if (result != 0)
        return result;
    if (count == 1)
        return 1;
    result = read_band(1, &out[1], codes);
    return result != 0 ? result : 2;
}

extern "C" ASS_API int set_ass_wifi_adv_conf(const ass_wifi_adv_conf *conf)
{
    using namespace set_ass_wifi_adv_conf_result;
    if (!conf)
        return NULL_ARGUMENT;
    const int band = assist::band_from_text(conf->band);
    if (band < 0)
        return UNKNOWN_BAND;

    ass_wifi_adv_conf current;
    memset(&current, 0, sizeof current);
    if (get_ass_wifi_adv_conf_by_mode(&current, conf->band) != 0)
        return CURRENT_UNREADABLE;
    current.aux_value = conf->aux_value; // never counts as a change
    if (memcmp(&current, conf, sizeof current) == 0)
        return UNCHANGED;

    assist::radio_block block;
    if (!block.get() || assist::radio_read(band, block.get()) != 0)
        return READ_FAILED;
    block.get()->channel = static_cast<uint8_t>(conf->channel & 0xffu);
    const int code = bandwidth_code(conf->bandwidth);
    if (code >= 0)
        block.get()->bandwidth_code = static_cast<uint8_t>(code);
    return assist::radio_write(band, block.get()) == 0 ? 0 : WRITE_FAILED;
}
