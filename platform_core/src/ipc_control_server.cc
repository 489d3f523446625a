// The platform's own server (kw_ipcserver_init2, ipc_server_accept2,
// ipc_server_set_rules): one per process, on the core's server
// (ipc_server.h), with a control handler that takes arguments 2 and 3 as
// integers and the rules that keep a request from reaching it with the
// wrong kinds or lengths.
#include <unistd.h>

#include "ipc_server.h"
#include "ipc_wire.h"
#include "tavrin_core.h"

// The platform's own object (tavrin_ipc.h), exported from the library that
// links the core.
__attribute__((visibility("default"))) int g_ipcserver_sock = -1;

namespace {

core::server *g_daemon_server;
int g_daemon_listen_fd = -1;
ipc_handler g_handler;
const ipc_command_rule *g_rules;
uint32_t g_rule_count;

// With rules, a request whose command has a rule runs only when every
// argument has the rule's kind and at least its length: a handler then
// never takes an integer for an address or a short buffer for a record. A
// command without a rule is the handler's to answer (the daemon's dispatch
// answers those without touching their arguments).
bool allowed(uint32_t command, const ipc_arg *args)
{
    if (!g_rules)
        return true;
    for (uint32_t r = 0; r < g_rule_count; ++r) {
        if (g_rules[r].command != command)
            continue;
        for (int i = 0; i < core::ARG_COUNT; ++i) {
            const ipc_arg_rule &want = g_rules[r].args[i];
            if (args[i].kind != want.kind || args[i].length < want.least)
                return false;
        }
        return true;
    }
    return true;
}

int control_adapter(void *, uint32_t command, ipc_arg *args)
{
    if (!g_handler)
        return -1;
    if (!allowed(command, args))
        return IPC_REFUSED;
    // Arguments 2 and 3 reach a control handler as 32-bit integers.
    return g_handler(command, reinterpret_cast<void *>(static_cast<uintptr_t>(args[0].value)),
                     static_cast<int32_t>(args[1].value), static_cast<int32_t>(args[2].value));
}

} // namespace

extern "C" int core_ipc_server_open(const char *path, ipc_handler handler)
{
    if (!handler)
        return -1;
    if (g_daemon_server) { // a second start replaces this process's own server
        core::server_close(g_daemon_server);
        close(g_daemon_listen_fd);
        g_daemon_server = nullptr;
        g_ipcserver_sock = -1;
    }
    int fd = core_service_listen(path);
    if (fd < 0)
        return -1;
    g_daemon_server = core::server_open(fd, control_adapter, nullptr);
    if (!g_daemon_server) {
        close(fd);
        return -1;
    }
    g_daemon_listen_fd = fd;
    g_ipcserver_sock = core::server_wait_fd(g_daemon_server);
    g_handler = handler;
    return 0;
}

extern "C" int core_ipc_server_step(void)
{
    if (!g_daemon_server)
        return -1;
    const int r = core::server_step(g_daemon_server);
    g_ipcserver_sock = core::server_wait_fd(g_daemon_server);
    return r;
}

extern "C" int core_ipc_server_set_rules(const struct ipc_command_rule *rules, uint32_t count)
{
    if (count > IPC_MAX_RULES)
        return -1;
    g_rules = (rules && count) ? rules : nullptr;
    g_rule_count = g_rules ? count : 0;
    return 0;
}
