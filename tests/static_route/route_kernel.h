// The kernel side of the static route tests: the sandbox's own network
// namespace with lo up on 192.0.2.0/24 (so gateway 192.0.2.254 is on a
// link), and routing table 40 read back with `ip`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "static_route.h"

namespace route_test {

constexpr const char *kGateway = "192.0.2.254";

// Runs a shell command; its exit status.
int sh(const std::string &command);
// Table 40 as "DST via GW" lines, sorted (a /32 shows without its prefix).
std::vector<std::string> table40();
// A zeroed record.
static_route_rec rec(const char *dst, const char *mask, const char *gw = kGateway, const char *type = "NET");
// Payloads of the events of `type` sent since the last reset, as
// "DST MASK GW" texts.
std::vector<std::string> events(int type);
// Console text since the last reset.
std::string console();

// Each test starts with lo up, table 40 empty, every slot free, the
// connection open and the test double reset. Fails (never skips) without
// CAP_NET_ADMIN.
class kernel_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace route_test
