// WISP uplink, the reading half: the configured upstream network's BSSID,
// read back from the WISP service's configuration file.
#include "wisp_config.h"

#include <string.h>

#include "assist.h"
#include "results.h"
#include "services/wisp.h"

namespace assist {
namespace {

// Size of the BSSID text kept from the "bssid=" value.
constexpr size_t BSSID_TEXT = 32;

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool wisp_conf_item(const char *line, const char *marker, char *value)
{
    memset(value, 0, WISP_VALUE_MAX + 1);
    const char *start = strstr(line, marker);
    if (!start)
        return false;
    start += strlen(marker);
    const char *end = strstr(start, ";;");
    if (!end)
        return false;
    const size_t length = static_cast<size_t>(end - start);
    memcpy(value, start, length < WISP_VALUE_MAX ? length : WISP_VALUE_MAX);
    return true;
}

bool wisp_enable_is_one(const char *value)
{
    const char *p = value;
    while (is_blank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Saturates at 2: once past 1 a number never comes back to it.
    unsigned n = 0;
    for (; is_digit(*p); ++p)
        n = n > 1 ? 2 : n * 10 + static_cast<unsigned>(*p - '0');
    return !negative && n == 1;
}

bool wisp_parse_bssid(const char *text, size_t size, uint8_t *out)
{
    const size_t length = strnlen(text, size);
    uint8_t bytes[6];
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (at >= length || text[at] != ':')
                return false;
            ++at;
        }
        int value = 0, digits = 0;
        for (; digits < 2 && at < length && hex_digit(text[at]) >= 0; ++digits, ++at)
            value = value * 16 + hex_digit(text[at]);
        if (digits == 0)
            return false;
        bytes[i] = static_cast<uint8_t>(value);
    }
    if (at != length)
        return false;
    memcpy(out, bytes, sizeof bytes);
    return true;
}

int wisp_bssid_from(FILE *in, uint8_t *out)
{
    char line[WISP_PIECE_MAX + 1];
    char value[WISP_VALUE_MAX + 1];
    char bssid[BSSID_TEXT] = {};
    bool enabled = false;
    while (fgets(line, sizeof line, in)) {
        if (wisp_conf_item(line, "enable=", value))
            enabled = wisp_enable_is_one(value);
        if (wisp_conf_item(line, "bssid=", value)) {
            memcpy(bssid, value, sizeof bssid);
            break;
        }
    }
    using namespace get_ass_wisp_bssid_result;
    if (!enabled)
        return NOT_ENABLED;
    if (bssid[0] == '\0')
        return NO_BSSID;
    return wisp_parse_bssid(bssid, sizeof bssid, out) ? 0 : BAD_BSSID;
}

} // namespace assist

extern "C" ASS_API int get_ass_wisp_bssid(uint8_t *out)
{
    if (!out)
        return get_ass_wisp_bssid_result::NULL_ARGUMENT;
    FILE *in = fopen(WISP_CONFIG_PATH, "r");
    if (!in)
        return get_ass_wisp_bssid_result::NO_FILE;
    const int result = assist::wisp_bssid_from(in, out);
    fclose(in);
    return result;
}
