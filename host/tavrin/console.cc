/*
 * Formats one message into a fixed buffer and sends it to standard output. While a test observes,
 * the same cut-to-fit text is first captured and journalled, and a scripted answer ends the call
 * before the write.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "fake_hooks.h"
#include "tavrin_console.h"

extern "C" int console_printf(const char *format, ...)
{
    if (!format)
        return -1;
    char line[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return -1;
    // vsnprintf returns the length before cutting: a 1500-character message gives n = 1500, but
    // line holds 1023 characters and the terminator, so length becomes 1023.
    size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
    if (tavrin_impl::fake_active()) {
        tavrin_fake::fake_call call{"console_printf", {}, std::string(line, length), {}, {}};
        tavrin_impl::fake_console(call.text);
        int result = 0;
        if (tavrin_impl::fake_observe(call, &result))
            return result;
    }
    size_t done = 0;
    while (done < length) {
        ssize_t w = write(STDOUT_FILENO, line + done, length - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return -1;
        done += static_cast<size_t>(w);
    }
    return static_cast<int>(length);
}
