// Dotted IPv4 texts and netmasks.
#include <arpa/inet.h>

#include "tavrin_core.h"

namespace {

// Parses a strict dotted quad into host order.
bool parse_quad(const char *text, uint32_t *out)
{
    if (!text)
        return false;
    uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *text++ != '.')
            return false;
        int digits = 0;
        uint32_t n = 0;
        while (*text >= '0' && *text <= '9' && digits < 4) {
            n = n * 10 + static_cast<uint32_t>(*text++ - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || n > 255)
            return false;
        value = (value << 8) | n;
    }
    if (*text != '\0')
        return false;
    *out = value;
    return true;
}

// The prefix length of a contiguous mask (host order), or -1.
int prefix_of(uint32_t mask)
{
    int bits = 0;
    while (bits < 32 && (mask & (0x80000000u >> bits)))
        ++bits;
    uint32_t expect = bits == 0 ? 0 : ~0u << (32 - bits);
    return mask == expect ? bits : -1;
}

// Writes `value` (host order) as a dotted quad; out has at least 16 bytes.
void format_quad(uint32_t value, char *out)
{
    for (int part = 0; part < 4; ++part) {
        unsigned n = (value >> (24 - 8 * part)) & 255u;
        if (n >= 100)
            *out++ = static_cast<char>('0' + n / 100);
        if (n >= 10)
            *out++ = static_cast<char>('0' + n / 10 % 10);
        *out++ = static_cast<char>('0' + n % 10);
        *out++ = part < 3 ? '.' : '\0';
    }
}

} // namespace

extern "C" int core_ip_check_valid(const char *text)
{
    uint32_t value = 0;
    return parse_quad(text, &value) ? 0 : -1;
}

extern "C" uint32_t core_str2ip(const char *text)
{
    uint32_t value = 0;
    return parse_quad(text, &value) ? htonl(value) : 0;
}

extern "C" int core_ip_mask_set(char *dst, const char *mask)
{
    uint32_t address = 0, netmask = 0;
    if (!parse_quad(dst, &address) || !parse_quad(mask, &netmask))
        return -1;
    int bits = prefix_of(netmask);
    if (bits < 0)
        return -1;
    format_quad(address & netmask, dst);
    return bits;
}

extern "C" int core_ip_mask_check(uint32_t addr, uint32_t mask)
{
    uint32_t a = ntohl(addr), m = ntohl(mask);
    if (prefix_of(m) < 0)
        return 1;
    uint32_t host = a & ~m;
    return (host == 0 || host == ~m) ? 1 : 0;
}
