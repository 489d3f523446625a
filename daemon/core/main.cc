#include <csignal>

#include "main_loop.h"

// A console or peer that went away fails a write; it never ends the daemon.
int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    daemon_main();
}
