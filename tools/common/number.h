// Number parsing shared by the command-line tools.
#pragma once

#include <string>

namespace tool {

// Parses a whole decimal or 0x-hexadecimal number; false when it is none.
bool parse_number(const std::string &text, long long *out);

} // namespace tool
