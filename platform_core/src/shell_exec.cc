// igd_exec: one formatted shell command, run to its end.
#include <errno.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_fds.h"
#include "tavrin_core.h"

extern "C" int core_shell_format(char *command, const char *format, va_list args)
{
    if (!format)
        return -1;
    const int n = vsnprintf(command, CORE_SHELL_COMMAND, format, args);
    return n < 0 || static_cast<unsigned>(n) >= CORE_SHELL_COMMAND ? -1 : 0;
}

extern "C" int core_shell_run(const char *command)
{
    if (!command)
        return -1;
    const int fd_limit = core::descriptor_limit();
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        core::close_from(3, fd_limit); // the child keeps only 0-2
        execl("/bin/sh", "sh", "-c", command, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
