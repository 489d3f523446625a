// Whether a stored static route is really in the kernel's table 40, and if
// not, the kernel's reason: the facility stores a route whatever its install
// gave, so `tavrin route` looks at what the kernel holds before it says
// that a route is there.
#pragma once

#include <stddef.h>

#include <string>

#include "static_route.h"

namespace tool {

// "" when table 40 holds the record's route (destination, prefix and
// gateway); otherwise what is wrong: "not installed: Network is
// unreachable" (the kernel's answer to the same request) or why the check
// could not be made.
std::string route_problem(const static_route_rec &rec);

// One datagram of the kernel's dump of the routing tables: sets *found when
// it holds the record's route in table 40. ROUTE_DUMP_MORE when the dump
// goes on in another datagram, ROUTE_DUMP_DONE at its end, ROUTE_DUMP_FAILED
// for the kernel's error (errno set) or a record of no dotted addresses.
constexpr int ROUTE_DUMP_MORE = 0;
constexpr int ROUTE_DUMP_DONE = 1;
constexpr int ROUTE_DUMP_FAILED = -1;
int route_dump_part(const unsigned char *data, size_t size, const static_route_rec &rec, bool *found);

} // namespace tool
