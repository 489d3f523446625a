// Addresses and names of the LAN as the tools read and write them: IPv4 in dotted form (held in network order), hardware
// addresses as six hex pairs, names with control bytes escaped.
#pragma once

#include <cstdint>
#include <string>

namespace lan_text {

bool parse_ipv4(const std::string &text, uint32_t *ip);
std::string ipv4(uint32_t ip);
bool parse_mac(const std::string &text, uint8_t mac[6]);
std::string mac(const uint8_t mac[6]);
// Bytes below 0x20, from 0x7f and the backslash as \xNN.
std::string escaped(const std::string &name);

} // namespace lan_text
