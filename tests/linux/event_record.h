// Stands in for the shared core's event poster in these tests: every
// message posted is kept, in order.
#pragma once

#include <stdint.h>

#include <vector>

namespace linux_test {

struct posted_host_event {
    uint32_t code;
    uint32_t group;
    uint32_t ip;
    uint32_t length;
};

std::vector<posted_host_event> &posted();

} // namespace linux_test
