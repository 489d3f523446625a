/*
 * Converts IPv4 and hardware addresses between text and binary, and makes names printable. The
 * parsers write their output only after the whole text has been accepted.
 */
#include "lan_text.h"

#include <arpa/inet.h>

#include <cstdio>

namespace lan_text {

bool parse_ipv4(const std::string &text, uint32_t *ip)
{
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    *ip = a.s_addr;
    return true;
}

std::string ipv4(uint32_t ip)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = ip;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

bool parse_mac(const std::string &text, uint8_t mac[6])
{
    unsigned int b[6];
    char tail = 0;
    // The extra %c detects trailing text: a seventh conversion makes the count 7. The length test
    // refuses short groups, since "1:2:3:4:5:6" also converts six values but is 11 characters
    // long, not 17.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &tail) !=
            6 ||
        text.size() != 17)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<uint8_t>(b[i]);
    return true;
}

std::string mac(const uint8_t m[6])
{
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    return text;
}

std::string escaped(const std::string &name)
{
    std::string out;
    for (unsigned char c : name) {
        // The backslash is escaped too, so a literal "\x41" in a name cannot be mistaken for an
        // escaped byte.
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace lan_text
