// ipc_clientcall on stock Linux: the platform services by number, each at
// the socket the configuration file names (1, the wireless service, at
// `wireless_socket`), reached through the core's client.
#include "linux_config.h"
#include "tavrin_core.h"
#include "tavrin_ipc.h"

namespace {

const char *service_socket(int service)
{
    const tavrin_linux::linux_config *c = tavrin_linux::config();
    if (!c)
        return nullptr;
    switch (service) {
    case 1: return c->radio.wireless_socket;
    default: return nullptr;
    }
}

} // namespace

extern "C" int ipc_clientcall(int service, uint32_t command, int argc, struct ipc_arg *arg1, struct ipc_arg *arg2,
                              struct ipc_arg *arg3)
{
    const char *path = service_socket(service);
    if (!path)
        return -1;
    return core_ipc_call(path, command, argc, arg1, arg2, arg3);
}
