/*
 * Checks the app's two records and turns them into one network, spells that network out as
 * wpa_supplicant commands, and formats the resulting link as the configuration file. It keeps no
 * state and does no input or output: callers send the commands and write the file.
 * station_network_of has to succeed first, because station_command relies on its length and quote
 * checks.
 */
#include "wisp_link.h"

#include <string.h>

namespace radio {
namespace {

// Guards the file format: a state with a ';' or a line break in it could pass for further items,
// so such text is written as UNKNOWN.
bool word_only(const char *text)
{
    if (!*text)
        return false;
    for (const char *p = text; *p; ++p)
        if (!((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_'))
            return false;
    return true;
}

} // namespace

int station_network_of(const wisp_ssid_rec &names, const wisp_radio_rec &radio, station_network *out)
{
    // The zeros also end the key, whose length station_command takes with strlen. After a refusal
    // the network may be partly filled.
    memset(out, 0, sizeof *out);
    if (radio.size != static_cast<int32_t>(sizeof radio))
        return -1;
    const size_t ssid_length = bounded_length(names.ssid, sizeof names.ssid);
    if (ssid_length == 0 || station_security(radio.security, radio.cipher, &out->sec) != 0)
        return -1;
    memcpy(out->ssid, names.ssid, ssid_length);
    out->ssid_length = static_cast<uint8_t>(ssid_length);
    memcpy(out->bssid, radio.bssid, 6);
    out->security = radio.security;
    out->cipher = radio.cipher;
    out->channel = radio.channel;
    out->bandwidth = radio.bandwidth;
    const size_t key_length = bounded_length(names.key, sizeof names.key);
    // An open network skips the key check, and a key in its record is not copied.
    if (out->sec.wpa) {
        const psk_form form = psk_form_of(names.key, key_length);
        // A passphrase travels quoted: a '"' in it could end the text early.
        if (form == PSK_INVALID || (form == PSK_PASSPHRASE && memchr(names.key, '"', key_length)))
            return -2;
        memcpy(out->key, names.key, key_length);
    }
    return 0;
}

bool station_command(const station_network &net, int id, int n, text_out *out)
{
    out_str(out, "SET_NETWORK ");
    out_int(out, id);
    switch (n) {
    case 0:
        out_str(out, " ssid ");
        // Hex lets a name contain spaces, quotes or any other byte.
        out_hex(out, net.ssid, net.ssid_length);
        return true;
    case 1:
        out_str(out, " scan_ssid 1"); // finds a hidden network too
        return true;
    case 2:
        out_str(out, net.sec.wpa ? " key_mgmt WPA-PSK" : " key_mgmt NONE");
        return true;
    case 3:
        if (mac_is_zero(net.bssid)) {
            out_str(out, " bssid any");
        } else {
            out_str(out, " bssid ");
            out_mac(out, net.bssid);
        }
        return true;
    default: break;
    }
    // The caller counts n up until false: an open network ends here after 4 commands, a WPA one
    // goes on to 7.
    if (!net.sec.wpa)
        return false;
    switch (n) {
    case 4:
        // 1 is WPA alone, 2 is RSN (WPA2) alone, and other nonzero values allow both.
        out_str(out, net.sec.wpa == 1 ? " proto WPA" : net.sec.wpa == 2 ? " proto RSN"
                                                                        : " proto WPA RSN");
        return true;
    case 5:
        out_str(out, " pairwise ");
        out_pairwise(out, net.sec.pairwise);
        return true;
    case 6: {
        const size_t length = strlen(net.key);
        // The form decides the quotes: wpa_supplicant takes 64 bare hex digits as the key itself
        // and quoted text as a passphrase to derive it from.
        if (psk_form_of(net.key, length) == PSK_HEX) {
            out_str(out, " psk ");
            out_bytes(out, net.key, length);
        } else {
            out_str(out, " psk \"");
            out_bytes(out, net.key, length);
            out_str(out, "\"");
        }
        return true;
    }
    default: return false;
    }
}

bool associated_bssid(const supplicant_status &link, uint8_t bssid[6])
{
    // While the link is not complete, bssid is left untouched.
    if (strcmp(link.wpa_state, "COMPLETED") != 0 || !link.has_bssid)
        return false;
    memcpy(bssid, link.bssid, 6);
    return true;
}

void out_wisp_config(text_out *out, const station_network *net, const supplicant_status *link)
{
    out_str(out, net ? "enable=1;;\n" : "enable=0;;\n");
    if (!net)
        return;
    out_str(out, "ssid_hex=");
    out_hex(out, net->ssid, net->ssid_length);
    out_str(out, ";;");
    uint8_t bssid[6];
    // The address comes from the live link, whereas channel, bandwidth and the codes below are
    // those the app asked for.
    if (link && associated_bssid(*link, bssid)) {
        out_str(out, "bssid=");
        out_mac(out, bssid);
        out_str(out, ";;");
    }
    out_str(out, "channel=");
    out_uint(out, net->channel);
    out_str(out, ";;bandwidth=");
    out_uint(out, net->bandwidth);
    out_str(out, ";;security=");
    out_uint(out, net->security);
    out_str(out, ";;cipher=");
    out_uint(out, net->cipher);
    out_str(out, ";;wpa_state=");
    out_str(out, link && word_only(link->wpa_state) ? link->wpa_state : "UNKNOWN");
    out_str(out, ";;\n");
}

} // namespace radio
