// WISP uplink, the sending half: the app's record becomes the WISP service's
// two records, sent with one request.
#include <string.h>

#include "assist.h"
#include "bands.h"
#include "ipc_args.h"
#include "results.h"
#include "security_names.h"
#include "services/wisp.h"
#include "wiped.h"

namespace {

// Compared in this order; "20/40" is sent as 40 like "40". strncmp with the
// text's own size stops at the field's NUL or one byte past the text, so no
// more than the longest text with its NUL (6 bytes) is read.
struct bandwidth_name {
    const char *text;
    uint16_t mhz;
};
const bandwidth_name BANDWIDTHS[] = {{"20", 20}, {"40", 40}, {"80", 80}, {"20/40", 40}};

uint16_t bandwidth_mhz(const char *field)
{
    for (const bandwidth_name &b : BANDWIDTHS)
        if (strncmp(field, b.text, strlen(b.text) + 1) == 0)
            return b.mhz;
    return 0;
}

} // namespace

extern "C" ASS_API int set_ass_wisp_conf(const ass_wisp_conf *conf)
{
    using namespace set_ass_wisp_conf_result;
    if (!conf)
        return NULL_ARGUMENT;
    wisp_radio_rec radio;
    memset(&radio, 0, sizeof radio);
    radio.size = sizeof radio;
    memcpy(radio.bssid, conf->bssid, sizeof radio.bssid);
    radio.channel = static_cast<uint16_t>(static_cast<uint32_t>(conf->channel));
    radio.bandwidth = bandwidth_mhz(conf->bandwidth);
    // Unknown names travel as the byte 255: the service is the judge.
    radio.security = static_cast<uint8_t>(security_to_code(conf->security));
    radio.cipher = static_cast<uint8_t>(cipher_to_code(conf->cipher));

    assist::wiped<wisp_ssid_rec> record; // holds the key
    wisp_ssid_rec &ssid = record.value;
    assist::copy_bounded(ssid.ssid, conf->ssid, sizeof ssid.ssid);
    assist::copy_bounded(ssid.key, conf->key, sizeof ssid.key);
    const int result = assist::local_call(WISP_PATH, WISP_CMD_SET, ipc_buffer_arg(&ssid, sizeof ssid),
                                          ipc_buffer_arg(&radio, sizeof radio), ipc_int_arg(0));
    return result == 0 ? 0 : REFUSED;
}
