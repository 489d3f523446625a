#include "service_loop.h"

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "child.h"

namespace radio {
namespace {

volatile sig_atomic_t g_stop = 0;

void on_stop(int) { g_stop = 1; }

} // namespace

bool program_settings(int argc, char **argv, const char *name, radio_settings *s)
{
    radio_settings_default(s);
    if (argc == 1)
        return true;
    if (argc == 3 && strcmp(argv[1], "--settings") == 0) {
        const int r = radio_settings_load(s, argv[2]);
        if (r == 0)
            return true;
        if (r < 0)
            fprintf(stderr, "%s: cannot read the settings file %s\n", name, argv[2]);
        else
            fprintf(stderr, "%s: %s line %d: not a setting (key=value of a known key, a plain value)\n", name,
                    argv[2], r);
        return false;
    }
    fprintf(stderr, "usage: %s [--settings FILE]\n", name);
    return false;
}

void *buffer_arg(const ipc_arg *args, int i, uint32_t length)
{
    if (args[i].kind != IPC_KIND_BUFFER || args[i].length != length || !args[i].value)
        return nullptr;
    return reinterpret_cast<void *>(static_cast<uintptr_t>(args[i].value));
}

bool int_arg(const ipc_arg *args, int i, int32_t *value)
{
    if (args[i].kind != IPC_KIND_INT)
        return false;
    *value = static_cast<int32_t>(args[i].value);
    return true;
}

int run_service(const service_program &p)
{
    struct sigaction sa = {};
    sa.sa_handler = on_stop;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const int fd = service_listen(p.path);
    if (fd < 0) {
        fprintf(stderr, "%s: cannot listen on %s\n", p.name, p.path);
        if (p.stop)
            p.stop(p.context);
        return 1;
    }
    printf("%s: listening on %s\n", p.name, p.path);
    fflush(stdout);
    long long next_tick = monotonic_ms();
    while (!g_stop) {
        if (p.tick && monotonic_ms() >= next_tick) {
            p.tick(p.context);
            next_tick = monotonic_ms() + p.tick_ms;
        }
        pollfd w = {fd, POLLIN, 0};
        poll(&w, 1, 50);
        // Every request that is there, a few at most, before the next tick.
        for (int i = 0; i < 8 && !g_stop && service_serve(fd, p.handler, p.context) == 0; ++i) {
        }
    }
    if (p.stop)
        p.stop(p.context);
    close(fd);
    unlink(p.path);
    printf("%s: stopped\n", p.name);
    fflush(stdout);
    return 0;
}

} // namespace radio
