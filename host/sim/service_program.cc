/*
 * Runs a service from listening to the removal of its socket, with the handler and its context
 * supplied by the caller.
 */
#include "service_program.h"

#include <unistd.h>

#include <cstdio>

namespace tavrin_sim {

int serve_program(const char *name, const char *path, tavrin_host::service_handler_fn handler, void *context)
{
    const int fd = tavrin_host::service_listen(path);
    if (fd < 0) {
        std::fprintf(stderr, "%s: cannot listen on %s\n", name, path);
        return 1;
    }
    std::printf("%s: listening on %s\n", name, path);
    // Flushed before service_run() takes over, or a waiting script might see nothing.
    std::fflush(stdout);
    const int status = tavrin_host::service_run(fd, handler, context);
    close(fd);
    unlink(path);
    return status;
}

} // namespace tavrin_sim
