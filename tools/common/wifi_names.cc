#include "wifi_names.h"

namespace tool {

const wifi_name SECURITY_NAMES[] = {{"open", 0}, {"share", 1}, {"wpa", 3}, {"wpa2", 4}, {"wpapsk", 6}, {"wpa2psk", 7}, {"wpapskwpa2psk", 8}, {nullptr, 0}};
const wifi_name CIPHER_NAMES[] = {{"none", 0}, {"wep", 1}, {"tkip", 2}, {"aes", 3}, {"aestkip", 4}, {nullptr, 0}};
// The radio's bandwidth codes; "20/40/80" is stored as 0.
const wifi_name RADIO_BANDWIDTHS[] = {{"20", 2}, {"40", 3}, {"20/40", 4}, {"80", 5}, {"20/40/80", 0}, {nullptr, 0}};
// What the WISP service receives: "20/40" travels as 40; any other text as 0.
const wifi_name WISP_BANDWIDTHS[] = {{"20", 20}, {"40", 40}, {"80", 80}, {"20/40", 40}, {nullptr, 0}};
const wifi_name MAC_MODES[] = {{"black", 2}, {"white", 1}, {"disable", 0}, {nullptr, 0}};

const wifi_name *find_name(const wifi_name *names, const std::string &text)
{
    for (const wifi_name *n = names; n->text; ++n)
        if (text == n->text)
            return n;
    return nullptr;
}

const char *name_of(const wifi_name *names, int code)
{
    for (const wifi_name *n = names; n->text; ++n)
        if (n->code == code)
            return n->text;
    return nullptr;
}

std::string name_list(const wifi_name *names)
{
    std::string list;
    for (const wifi_name *n = names; n->text; ++n)
        list += (list.empty() ? "" : ", ") + std::string(n->text);
    return list;
}

bool is_key_mode(const std::string &security)
{
    const wifi_name *n = find_name(SECURITY_NAMES, security);
    return n && n->code >= 6;
}

namespace {

// 5 GHz channels in groups of four apart: 36-64, 100-144, 149-165.
struct channel_run {
    int first, last;
};
constexpr channel_run FIVE_GHZ[] = {{36, 64}, {100, 144}, {149, 165}};

} // namespace

bool channel_of_band(int band, long long channel)
{
    if (channel == 0)
        return true;
    if (band == 0)
        return channel >= 1 && channel <= 14;
    for (const channel_run &r : FIVE_GHZ)
        if (channel >= r.first && channel <= r.last && (channel - r.first) % 4 == 0)
            return true;
    return false;
}

std::string band_channels(int band)
{
    if (band == 0)
        return "0 (automatic), 1-14";
    std::string text = "0 (automatic)";
    for (const channel_run &r : FIVE_GHZ)
        text += ", " + std::to_string(r.first) + "-" + std::to_string(r.last);
    return text + " in steps of 4";
}

} // namespace tool
