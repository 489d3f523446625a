// Whether a stored static route is really in the kernel's table 40, and if
// not, the kernel's reason: the facility stores a route whatever its install
// gave, so `tavrin route` looks at what the kernel holds before it says
// that a route is there.
#pragma once

#include <string>

#include "static_route.h"

namespace tool {

// "" when table 40 holds the record's route (destination, prefix and
// gateway); otherwise what is wrong: "not installed: Network is
// unreachable" (the kernel's answer to the same request) or why the check
// could not be made.
std::string route_problem(const static_route_rec &rec);

} // namespace tool
