// The service socket on the shared core's server, which hands a handler
// every argument as the client sent it.
#include "service_socket.h"

#include "tavrin_core.h"

namespace radio {

int service_listen(const char *path) { return core_service_listen(path); }

int service_serve(int listen_fd, request_fn handler, void *context)
{
    return core_service_serve_one(listen_fd, handler, context);
}

} // namespace radio
