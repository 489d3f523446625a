// The daemon's program. It takes no options: --help and --version print and
// exit without starting, anything else is refused with a usage line.
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "main_loop.h"

namespace {

const char usage[] = "usage: orvane [--help | --version]\n";
const char help[] =
    "usage: orvane [--help | --version]\n"
    "The router's assistant daemon, in the foreground: it serves " ORVANE_IPC_PATH "\n"
    "and the platform's events, keeps its settings in " ORVANE_CONFIG_PATH ",\n"
    "and stops on SIGTERM, SIGINT or the platform's shutdown event. It takes no\n"
    "options.\n";
const char version[] = "orvane " ORVANE_VERSION "\n";

// Writes all of `text`: 0, or -1 when the descriptor takes no more.
int say(int fd, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n <= 0)
            return -1;
        text += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 1) {
        // A console or peer that went away fails a write; it never ends the
        // daemon.
        signal(SIGPIPE, SIG_IGN);
        // Started as a background job of a terminal with tostop set, its
        // first console line would stop it: the console never holds it.
        signal(SIGTTOU, SIG_IGN);
        signal(SIGTTIN, SIG_IGN);
        daemon_main();
    }
    if (argc == 2 && strcmp(argv[1], "--help") == 0)
        return say(1, help, sizeof help - 1) == 0 ? 0 : 1;
    if (argc == 2 && strcmp(argv[1], "--version") == 0)
        return say(1, version, sizeof version - 1) == 0 ? 0 : 1;
    // One line saying what was refused, then the usage.
    if (argc > 2) {
        say(2, "orvane: one option at most\n", 27);
    } else {
        say(2, "orvane: unknown option '", 24);
        say(2, argv[1], strlen(argv[1]));
        say(2, "'\n", 2);
    }
    say(2, usage, sizeof usage - 1);
    return 2;
}
