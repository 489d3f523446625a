/*
 * Holds the tables linking Wi-Fi names to codes, with lookups both ways, and the channel rules per
 * band. Each table ends with a null text, which the search loops need in order to stop. The
 * security and cipher tables are derived at compile time from the platform's lists, so a code is
 * the name's position there.
 */
#include "wifi_names.h"

#include <stddef.h>

#include "services/wl_security_names.h"

namespace tool {

namespace {

// The platform's name lists (indexed by code, null where a code has no
// name) as tables of names and codes, built at compile time.
constexpr const char *SECURITY_TEXTS[] = WL_SECURITY_NAMES;
constexpr const char *CIPHER_TEXTS[] = WL_CIPHER_NAMES;

template <size_t N>
struct name_table {
    // The extra entry leaves room for the end mark even when each code has a name.
    wifi_name names[N + 1];
};

// Gaps are dropped but codes kept: {"a", null, "b"} becomes {"a", 0}, {"b", 2}, then the null
// entry.
template <size_t N>
constexpr name_table<N> table_of(const char *const (&texts)[N])
{
    name_table<N> t{};
    size_t k = 0;
    for (size_t code = 0; code < N; ++code)
        if (texts[code])
            t.names[k++] = {texts[code], static_cast<int>(code)};
    t.names[k] = {nullptr, 0};
    return t;
}

constexpr name_table<sizeof SECURITY_TEXTS / sizeof *SECURITY_TEXTS> SECURITY = table_of(SECURITY_TEXTS);
constexpr name_table<sizeof CIPHER_TEXTS / sizeof *CIPHER_TEXTS> CIPHER = table_of(CIPHER_TEXTS);

} // namespace

const wifi_name *const SECURITY_NAMES = SECURITY.names;
const wifi_name *const CIPHER_NAMES = CIPHER.names;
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

// The first match wins: in WISP_BANDWIDTHS code 40 gives "40", not "20/40".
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
    // An unknown name has no entry and so is no key mode. The threshold depends on the order of
    // the platform's list.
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
    // A band other than 0 is judged by the 5 GHz runs.
    if (band == 0)
        return channel >= 1 && channel <= 14;
    // Steps count from each run's own start, since 149 is not a multiple of 4: 153 passes (4 past
    // 149), 38 fails (2 past 36).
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
    // Reads the same runs that channel_of_band tests, so the message follows a change to them; the
    // step of 4 is written separately in both.
    for (const channel_run &r : FIVE_GHZ)
        text += ", " + std::to_string(r.first) + "-" + std::to_string(r.last);
    return text + " in steps of 4";
}

} // namespace tool
