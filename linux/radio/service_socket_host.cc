// The service socket on the host platform's IPC server.
#include "service_socket.h"

#include "tavrin_host.h"

namespace radio {

int service_listen(const char *path) { return tavrin_host::service_listen(path); }

int service_serve(int listen_fd, request_fn handler, void *context)
{
    return tavrin_host::service_serve_one(listen_fd, handler, context);
}

} // namespace radio
