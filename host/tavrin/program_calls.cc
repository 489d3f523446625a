// call_cgi and igd_exec of the host platform: the shared core's (tavrin_core.h),
// journalled and scriptable through the test double.
#include <stdarg.h>
#include <string.h>

#include "fake_hooks.h"
#include "tavrin_cgi.h"
#include "tavrin_core.h"
#include "tavrin_util.h"

extern "C" int call_cgi(const char *path, const char *text, int flags)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                tavrin_fake::fake_call call{"call_cgi", {flags}, path ? path : "", {}, {}};
                // The text is recorded without its terminating null, so "on" gives two bytes; a
                // null text and an empty one both leave the data empty.
                if (text)
                    call.data.assign(text, text + strlen(text));
                return call;
            },
            &scripted))
        return scripted;
    return core_call_cgi(path, text, flags);
}

extern "C" int igd_exec(const char *format, ...)
{
    char command[CORE_SHELL_COMMAND];
    va_list args;
    va_start(args, format);
    // Formatting comes before the double is asked, so that the journal holds the finished command
    // and not the format with its arguments. A command that cannot be formatted therefore returns
    // -1 unjournalled, even when a script is waiting.
    const int formatted = core_shell_format(command, format, args);
    va_end(args);
    if (formatted < 0)
        return -1;
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"igd_exec", {}, command, {}, {}}; }, &scripted))
        return scripted;
    return core_shell_run(command);
}
