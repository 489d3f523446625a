#include "number.h"

#include <cerrno>
#include <cstdlib>

namespace tool {

bool parse_number(const std::string &text, long long *out)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0')
        return false;
    *out = v;
    return true;
}

} // namespace tool
