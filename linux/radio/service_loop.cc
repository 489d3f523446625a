/*
 * Runs a service as a loop that alternates periodic work with up to eight requests a pass. A
 * signal only sets g_stop; the loop sees it between steps, then runs the stop hook and removes the
 * socket. buffer_arg and int_arg let a handler check an argument's kind before it uses the value.
 */
#include "service_loop.h"

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "child_run.h"

namespace radio {
namespace {

volatile sig_atomic_t g_stop = 0;

void on_stop(int) { g_stop = 1; }

} // namespace

bool program_settings(int argc, char **argv, const char *name, tavrin_linux::linux_config *c)
{
    const char *path = LINUX_CONFIG_PATH;
    if (argc == 3 && strcmp(argv[1], "--config") == 0) {
        path = argv[2];
    } else if (argc != 1) {
        fprintf(stderr, "usage: %s [--config FILE] (default %s)\n", name, LINUX_CONFIG_PATH);
        return false;
    }
    tavrin_linux::config_error error;
    if (tavrin_linux::config_load(path, c, &error) == 0)
        return true;
    if (error.line == 0)
        fprintf(stderr, "%s: %s %s\n", name, path, error.text);
    else
        fprintf(stderr, "%s: %s line %u: %s\n", name, path, static_cast<unsigned>(error.line), error.text);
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
    // A write to a client that has hung up then fails instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    const int fd = service_listen(p.path);
    if (fd < 0) {
        fprintf(stderr, "%s: cannot listen on %s\n", p.name, p.path);
        // The hook also runs here, where no tick or request ever did, so it must cope with that.
        if (p.stop)
            p.stop(p.context);
        return 1;
    }
    printf("%s: listening on %s\n", p.name, p.path);
    fflush(stdout);
    // Due at once, so the first tick runs before any request is served.
    long long next_tick = tavrin_linux::monotonic_ms();
    while (!g_stop) {
        if (p.tick && tavrin_linux::monotonic_ms() >= next_tick) {
            p.tick(p.context);
            // Counted from the end of the tick, so a slow one delays the next instead of piling
            // up.
            next_tick = tavrin_linux::monotonic_ms() + p.tick_ms;
        }
        pollfd w = {fd, POLLIN, 0};
        // The result is not needed: service_serve never waits, and it must be called even without
        // a new connection, to answer a request held for late bytes.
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
