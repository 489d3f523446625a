// igd_exec: one formatted shell command, run to its end.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "fake_hooks.h"
#include "tavrin_util.h"

namespace {

// Leaves the child only descriptors 0-2.
void close_from_3()
{
    // One call covers every descriptor from 3 up; the loop runs only if it fails, and stops at
    // 65535 at the latest.
    if (close_range(3, ~0u, 0) == 0)
        return;
    long max = sysconf(_SC_OPEN_MAX);
    if (max < 0 || max > 65536)
        max = 65536;
    for (int fd = 3; fd < max; ++fd)
        close(fd);
}

} // namespace

extern "C" int igd_exec(const char *format, ...)
{
    if (!format)
        return -1;
    char command[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(command, sizeof command, format, args);
    va_end(args);
    // vsnprintf returns the length it needed, so 1024 or more means a cut command, which must not
    // run; 1023 characters still fit.
    if (n < 0 || static_cast<size_t>(n) >= sizeof command)
        return -1;
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"igd_exec", {}, command, {}, {}}; }, &scripted))
        return scripted;
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        close_from_3();
        execl("/bin/sh", "sh", "-c", command, static_cast<char *>(nullptr));
        // Reached only when execl fails; _exit leaves the parent's copied stdio buffers unflushed.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A shell ended by signal 9 gives 137, as shells report it.
    return 128 + WTERMSIG(status);
}
