// Neighbour messages as the kernel sends them, built for the tests.
#pragma once

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace linux_test {

struct neigh_fields {
    uint16_t type = RTM_NEWNEIGH;
    uint8_t family = 2; // AF_INET
    int32_t ifindex = 7;
    uint16_t state = NUD_REACHABLE;
    std::string ip = "192.168.1.20";                      // "" = no NDA_DST
    std::string mac = std::string("\x02\0\0\0\0\x14", 6); // "" = no NDA_LLADDR
};

std::vector<uint8_t> neigh_message(const neigh_fields &f);

} // namespace linux_test
