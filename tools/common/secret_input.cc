/*
 * Reads one line from standard input into the caller's buffer, with echo off and a prompt when it
 * is a terminal. Piped input takes the same loop without either.
 */
#include "secret_input.h"

#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tool {

void wipe_secret(void *buffer, size_t size) { explicit_bzero(buffer, size); }

int read_secret(const char *prompt, char *buffer, size_t size)
{
    termios saved{};
    const bool terminal = isatty(0) && tcgetattr(0, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(0, TCSAFLUSH, &quiet);
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
    }
    // Byte by byte with read(2): no stdio buffer keeps a copy.
    size_t length = 0;
    bool any = false, too_long = false;
    for (;;) {
        char c = 0;
        const ssize_t n = read(0, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        any = true;
        // One byte is kept for the terminating null. Excess characters are still read, so the rest
        // of the line is not left for the next reader.
        if (length + 1 < size)
            buffer[length++] = c;
        else
            too_long = true;
    }
    if (terminal) {
        tcsetattr(0, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    if (length < size)
        buffer[length] = '\0';
    if (too_long) {
        wipe_secret(buffer, size);
        return -2;
    }
    // An empty line and an immediate end of input both give -1.
    return any ? static_cast<int>(length) : -1;
}

} // namespace tool
