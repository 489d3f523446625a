// console_printf of the host platform: the shared core's console
// (tavrin_core.h); while a test observes, every line is journalled and kept
// for tavrin_fake::console(), and the call may be scripted.
#include <stdarg.h>

#include "fake_hooks.h"
#include "tavrin_console.h"
#include "tavrin_core.h"

extern "C" int console_printf(const char *format, ...)
{
    char line[CORE_CONSOLE_LINE];
    va_list args;
    va_start(args, format);
    const int length = core_console_format(line, format, args);
    va_end(args);
    if (length < 0)
        return -1;
    if (tavrin_impl::fake_active()) {
        tavrin_fake::fake_call call{"console_printf", {}, std::string(line, static_cast<size_t>(length)), {}, {}};
        tavrin_impl::fake_console(call.text);
        int result = 0;
        if (tavrin_impl::fake_observe(call, &result))
            return result;
    }
    return core_console_put(line, static_cast<size_t>(length));
}
