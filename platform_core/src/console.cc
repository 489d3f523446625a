// The console is standard output, which the caller shares with others: the
// shell or pipe it was started into, and its children. A line that the
// console does not take at once is dropped, never waited for, and a console
// whose reader is gone raises no SIGPIPE.
//
// Waiting is avoided without touching the shared descriptor: its file
// description's flags belong to every process that has it, so setting
// O_NONBLOCK there would make their writes fail too. A pipe, FIFO or
// terminal is instead opened again through /proc/self/fd/1, which gives a
// description of our own, non-blocking; a socket is written with
// MSG_DONTWAIT; a regular file takes every write at once as it is.
#include "console_write.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tavrin_core.h"

namespace {

// What standard output was when last looked at, and our own descriptor of it.
struct console_target {
    dev_t device;
    ino_t inode;
    mode_t type; // 0 before the first look
    int own_fd;  // -1: none (a regular file or a socket, or it could not be opened)
} g_target = {0, 0, 0, -1};

// Follows standard output, `st`: a new file there gets a descriptor of our
// own when it needs one. A FIFO without a reader cannot be opened so; it is
// tried again at the next line.
void look(const struct stat &st)
{
    const bool same = g_target.type != 0 && st.st_dev == g_target.device && st.st_ino == g_target.inode &&
                      (st.st_mode & S_IFMT) == g_target.type;
    if (!same) {
        if (g_target.own_fd >= 0)
            close(g_target.own_fd);
        g_target = console_target{st.st_dev, st.st_ino, static_cast<mode_t>(st.st_mode & S_IFMT), -1};
    }
    if (g_target.own_fd < 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        g_target.own_fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// A write to a pipe whose reader is gone raises SIGPIPE whatever the
// description; it is held back around the write, and taken if it came.
ssize_t write_pipe(int fd, const char *text, size_t length)
{
    sigset_t pipe_signal, old;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_signal, &old); // this thread's mask, in every C library
    const ssize_t n = write(fd, text, length);
    const int error = errno;
    if (n < 0 && error == EPIPE && !sigismember(&old, SIGPIPE)) {
        const timespec zero{0, 0};
        sigtimedwait(&pipe_signal, nullptr, &zero);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

} // namespace

namespace core {

long console_write(const char *text, size_t length)
{
    struct stat st {};
    if (!text || fstat(STDOUT_FILENO, &st) != 0)
        return -1;
    look(st);
    ssize_t n;
    do {
        if (S_ISSOCK(st.st_mode))
            n = send(STDOUT_FILENO, text, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        else if (g_target.own_fd >= 0)
            n = write_pipe(g_target.own_fd, text, length);
        else if (S_ISREG(st.st_mode))
            n = write(STDOUT_FILENO, text, length);
        else
            n = -1; // a pipe without a reader (it cannot be opened again), or nothing we can write without waiting
    } while (n < 0 && errno == EINTR);
    return n;
}

} // namespace core

extern "C" int core_console_format(char *line, const char *format, va_list args)
{
    if (!format)
        return -1;
    const int n = vsnprintf(line, CORE_CONSOLE_LINE, format, args);
    if (n < 0)
        return -1;
    return n < static_cast<int>(CORE_CONSOLE_LINE) ? n : static_cast<int>(CORE_CONSOLE_LINE) - 1;
}

extern "C" int core_console_put(const char *line, size_t length)
{
    // A line goes whole or not at all where the console allows (a pipe takes
    // up to 4096 bytes in one piece); a terminal may take part of it.
    const long written = core::console_write(line, length);
    return written < 0 ? -1 : static_cast<int>(written);
}
