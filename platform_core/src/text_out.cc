#include "text_out.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace core {

bool text_out::reserve(size_t count)
{
    if (failed)
        return false;
    if (room - length >= count)
        return true;
    size_t more = room ? room : 256;
    while (more - length < count) {
        if (more > static_cast<size_t>(-1) / 2) {
            failed = true;
            return false;
        }
        more *= 2;
    }
    char *grown = static_cast<char *>(realloc(data, more));
    if (!grown) {
        failed = true;
        return false;
    }
    data = grown;
    room = more;
    return true;
}

void text_out::add(const char *bytes, size_t count)
{
    if (!reserve(count))
        return;
    memcpy(data + length, bytes, count);
    length += count;
}

void text_out::add(const char *text) { add(text, strlen(text)); }

void text_out::add_format(const char *format, ...)
{
    char buffer[64];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer)
        failed = true; // only short numbers are formatted here
    else
        add(buffer, static_cast<size_t>(n));
}

void text_out::release()
{
    free(data);
    *this = text_out{};
}

} // namespace core
