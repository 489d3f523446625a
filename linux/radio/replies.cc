#include "replies.h"

#include <string.h>

#include "text_fields.h"

namespace radio {
namespace {

// One line of a reply, without its line end.
struct lines {
    const char *at;
    const char *end;
    bool next(const char **line, size_t *length)
    {
        if (at >= end)
            return false;
        const char *nl = static_cast<const char *>(memchr(at, '\n', static_cast<size_t>(end - at)));
        *line = at;
        *length = static_cast<size_t>((nl ? nl : end) - at);
        at = nl ? nl + 1 : end;
        return true;
    }
};

bool equals(const char *text, size_t length, const char *word)
{
    return strlen(word) == length && memcmp(text, word, length) == 0;
}

// A decimal integer of at most 9 digits with an optional sign, all of it.
bool parse_int(const char *text, size_t length, int *out)
{
    size_t i = 0;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == length || length - i > 9)
        return false;
    int value = 0;
    for (; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    *out = negative ? -value : value;
    return true;
}

bool parse_ssid(const char *text, size_t length, uint8_t *ssid, uint8_t *ssid_length)
{
    const int n = escaped_decode(text, length, ssid, SSID_MAX);
    if (n < 0)
        return false;
    *ssid_length = static_cast<uint8_t>(n);
    return true;
}

bool copy_word(const char *text, size_t length, char *out, size_t cap)
{
    if (length >= cap)
        return false;
    memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

// Splits "key=value"; false for a line without '='.
bool split(const char *line, size_t length, const char **key, size_t *key_length, const char **value,
           size_t *value_length)
{
    const char *eq = static_cast<const char *>(memchr(line, '=', length));
    if (!eq)
        return false;
    *key = line;
    *key_length = static_cast<size_t>(eq - line);
    *value = eq + 1;
    *value_length = length - *key_length - 1;
    return true;
}

// "name[i]" with i a single digit; -1 when the key is not of that form.
int indexed(const char *key, size_t length, const char *name)
{
    const size_t n = strlen(name);
    if (length != n + 3 || memcmp(key, name, n) != 0 || key[n] != '[' || key[n + 2] != ']' || key[n + 1] < '0' ||
        key[n + 1] > '9')
        return -1;
    return key[n + 1] - '0';
}

// hostapd's list of ciphers ("CCMP TKIP") as pairwise bits.
uint8_t cipher_bits(const char *text, size_t length)
{
    uint8_t bits = 0;
    size_t i = 0;
    while (i < length) {
        size_t j = i;
        while (j < length && text[j] != ' ')
            ++j;
        if (equals(text + i, j - i, "CCMP"))
            bits |= PAIR_CCMP;
        else if (equals(text + i, j - i, "TKIP"))
            bits |= PAIR_TKIP;
        else if (j > i)
            bits |= PAIR_OTHER;
        i = j + 1;
    }
    return bits;
}

uint8_t key_mgmt_bits(const char *text, size_t length)
{
    uint8_t bits = 0;
    size_t i = 0;
    while (i < length) {
        size_t j = i;
        while (j < length && text[j] != ' ')
            ++j;
        if (equals(text + i, j - i, "WPA-PSK"))
            bits |= MGMT_PSK;
        else if (equals(text + i, j - i, "WPA-EAP"))
            bits |= MGMT_EAP;
        else if (j > i)
            bits |= MGMT_OTHER;
        i = j + 1;
    }
    return bits;
}

} // namespace

bool reply_is(const char *reply, size_t length, const char *word)
{
    if (length && reply[length - 1] == '\n')
        --length;
    return equals(reply, length, word);
}

bool reply_value(const char *reply, size_t length, const char *key, const char **value, size_t *value_length)
{
    lines in{reply, reply + length};
    const char *line;
    size_t n;
    while (in.next(&line, &n)) {
        const char *k;
        size_t kn;
        if (split(line, n, &k, &kn, value, value_length) && equals(k, kn, key))
            return true;
    }
    return false;
}

int parse_hostapd_status(const char *reply, size_t length, hostapd_status *out)
{
    memset(out, 0, sizeof *out);
    bool have_state = false;
    bool have_bss[MAX_BSS] = {};
    lines in{reply, reply + length};
    const char *line;
    size_t n;
    while (in.next(&line, &n)) {
        const char *k, *v;
        size_t kn, vn;
        if (!split(line, n, &k, &kn, &v, &vn))
            continue;
        bool ok = true;
        int number = 0;
        int i;
        if (equals(k, kn, "state")) {
            ok = have_state = copy_word(v, vn, out->state, sizeof out->state);
        } else if (equals(k, kn, "channel")) {
            ok = parse_int(v, vn, &out->channel);
        } else if (equals(k, kn, "secondary_channel")) {
            ok = parse_int(v, vn, &out->secondary_channel);
        } else if (equals(k, kn, "ieee80211n")) {
            ok = parse_int(v, vn, &number);
            out->ieee80211n = number == 1;
        } else if (equals(k, kn, "ieee80211ac")) {
            ok = parse_int(v, vn, &number);
            out->ieee80211ac = number == 1;
        } else if (equals(k, kn, "vht_oper_chwidth")) {
            ok = parse_int(v, vn, &out->vht_chwidth);
        } else if (equals(k, kn, "vht_oper_centr_freq_seg0_idx")) {
            ok = parse_int(v, vn, &out->vht_seg0);
        } else if ((i = indexed(k, kn, "bss")) >= 0) {
            if (i < MAX_BSS) {
                ok = copy_word(v, vn, out->bss[i].ifname, sizeof out->bss[i].ifname);
                have_bss[i] = ok;
            }
        } else if ((i = indexed(k, kn, "bssid")) >= 0) {
            if (i < MAX_BSS)
                ok = tavrin_linux::mac_parse(v, vn, out->bss[i].bssid);
        }
        if (!ok)
            return -1;
    }
    // hostapd numbers its BSSes 0, 1, ... without gaps.
    while (out->bss_count < MAX_BSS && have_bss[out->bss_count])
        ++out->bss_count;
    return have_state ? 0 : -1;
}

int parse_hostapd_config(const char *reply, size_t length, hostapd_config *out)
{
    memset(out, 0, sizeof *out);
    bool have_bssid = false, have_ssid = false;
    int wpa = 0;
    uint8_t wpa_pairwise = 0, rsn_pairwise = 0;
    lines in{reply, reply + length};
    const char *line;
    size_t n;
    while (in.next(&line, &n)) {
        const char *k, *v;
        size_t kn, vn;
        if (!split(line, n, &k, &kn, &v, &vn))
            continue;
        bool ok = true;
        if (equals(k, kn, "bssid"))
            ok = have_bssid = tavrin_linux::mac_parse(v, vn, out->bssid);
        else if (equals(k, kn, "ssid"))
            ok = have_ssid = parse_ssid(v, vn, out->ssid, &out->ssid_length);
        else if (equals(k, kn, "wpa"))
            ok = parse_int(v, vn, &wpa) && wpa >= 0 && wpa <= 3;
        else if (equals(k, kn, "key_mgmt"))
            out->security.key_mgmt = key_mgmt_bits(v, vn);
        else if (equals(k, kn, "rsn_pairwise_cipher"))
            rsn_pairwise = cipher_bits(v, vn);
        else if (equals(k, kn, "wpa_pairwise_cipher"))
            wpa_pairwise = cipher_bits(v, vn);
        if (!ok)
            return -1;
    }
    out->security.wpa = static_cast<uint8_t>(wpa);
    // Each protocol in use lists its ciphers; a code needs one set for both.
    if (wpa == 1)
        out->security.pairwise = wpa_pairwise;
    else if (wpa == 2)
        out->security.pairwise = rsn_pairwise;
    else if (wpa == 3)
        out->security.pairwise = wpa_pairwise == rsn_pairwise ? rsn_pairwise : PAIR_OTHER;
    return have_bssid && have_ssid ? 0 : -1;
}

int parse_acl_show(const char *reply, size_t length, uint8_t (*out)[6], int max)
{
    int count = 0;
    lines in{reply, reply + length};
    const char *line;
    size_t n;
    while (in.next(&line, &n)) {
        if (n == 0)
            continue;
        uint8_t mac[6];
        if (n < 17 || !tavrin_linux::mac_parse(line, 17, mac))
            return -1;
        if (n > 17 && (line[17] != ' ' || n < 26 || memcmp(line + 18, "VLAN_ID=", 8) != 0))
            return -1;
        int vlan;
        if (n > 17 && !parse_int(line + 26, n - 26, &vlan))
            return -1;
        if (count >= max)
            return -2;
        memcpy(out[count++], mac, 6);
    }
    return count;
}

int parse_sta_address(const char *reply, size_t length, uint8_t mac[6])
{
    lines in{reply, reply + length};
    const char *line;
    size_t n;
    if (!in.next(&line, &n) || !tavrin_linux::mac_parse(line, n, mac))
        return -1;
    return 0;
}

int parse_supplicant_status(const char *reply, size_t length, supplicant_status *out)
{
    memset(out, 0, sizeof *out);
    bool have_state = false;
    lines in{reply, reply + length};
    const char *line;
    size_t n;
    while (in.next(&line, &n)) {
        const char *k, *v;
        size_t kn, vn;
        if (!split(line, n, &k, &kn, &v, &vn))
            continue;
        bool ok = true;
        if (equals(k, kn, "wpa_state"))
            ok = have_state = copy_word(v, vn, out->wpa_state, sizeof out->wpa_state);
        else if (equals(k, kn, "bssid"))
            ok = out->has_bssid = tavrin_linux::mac_parse(v, vn, out->bssid);
        else if (equals(k, kn, "ssid"))
            ok = parse_ssid(v, vn, out->ssid, &out->ssid_length);
        else if (equals(k, kn, "freq"))
            ok = parse_int(v, vn, &out->freq);
        if (!ok)
            return -1;
    }
    return have_state ? 0 : -1;
}

int parse_scan_results(const char *reply, size_t length, scan_entry *out, int max)
{
    lines in{reply, reply + length};
    const char *line;
    size_t n;
    if (!in.next(&line, &n) || !equals(line, n, "bssid / frequency / signal level / flags / ssid"))
        return -1;
    int count = 0;
    while (in.next(&line, &n)) {
        if (n == 0)
            continue;
        // Five fields; the SSID, last, may itself hold no tab (it is escaped).
        const char *field[5];
        size_t size[5];
        const char *p = line;
        const char *end = line + n;
        for (int f = 0; f < 5; ++f) {
            const char *tab = f < 4 ? static_cast<const char *>(memchr(p, '\t', static_cast<size_t>(end - p))) : nullptr;
            if (f < 4 && !tab)
                return -1;
            field[f] = p;
            size[f] = static_cast<size_t>((tab ? tab : end) - p);
            p = tab ? tab + 1 : end;
        }
        scan_entry e;
        memset(&e, 0, sizeof e);
        if (!tavrin_linux::mac_parse(field[0], size[0], e.bssid) || !parse_int(field[1], size[1], &e.freq) ||
            !parse_int(field[2], size[2], &e.signal) || !parse_ssid(field[4], size[4], e.ssid, &e.ssid_length))
            return -1;
        if (count < max)
            out[count] = e;
        ++count;
    }
    return count;
}

} // namespace radio
