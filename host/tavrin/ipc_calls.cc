// The typed IPC calls of the host platform: the shared core's client and
// server (tavrin_core.h), journalled and scriptable through the test double,
// and qv_ipc served in-process where a test routes a path.
#include <stdint.h>

#include "fake_hooks.h"
#include "router_state.h"
#include "services/ipc_args.h"
#include "services/wl_ssid_service.h"
#include "tavrin_core.h"
#include "tavrin_host.h"

namespace {

constexpr int TRANSPORT_FAILURE = -1;
constexpr int ARG_COUNT = 3;

// Each argument adds three integers to the journal: kind, length and value. client_call then puts
// service, command and argc in front, so an entry holds twelve. A null argument is recorded as
// integer 0.
tavrin_fake::fake_call describe(const char *name, ipc_arg *const *args)
{
    tavrin_fake::fake_call call{name, {}, {}, {}, {}};
    bool have_data = false;
    for (int i = 0; i < ARG_COUNT; ++i) {
        const ipc_arg a = args[i] ? *args[i] : ipc_int_arg(0);
        call.ints.push_back(a.kind);
        call.ints.push_back(a.length);
        // A buffer's value is an address, which differs between runs, so 0 is journalled in its
        // place.
        call.ints.push_back(a.kind == IPC_KIND_BUFFER ? 0 : static_cast<long long>(a.value));
        call.ptrs.push_back(args[i]);
        // Only the first buffer with an address has its bytes kept; a zero-length one still takes
        // that place.
        if (!have_data && args[i] && a.kind == IPC_KIND_BUFFER && a.value) {
            const auto *bytes = reinterpret_cast<const uint8_t *>(static_cast<uintptr_t>(a.value));
            call.data.assign(bytes, bytes + a.length);
            have_data = true;
        }
    }
    return call;
}

// The service works on copies of the argument records, so a kind or length it changes does not
// reach the caller. A buffer's copy still holds the caller's address, so bytes written there do.
int call_in_process(const tavrin_fake::service_fn &service, uint32_t command, int argc,
                    ipc_arg *const *args)
{
    ipc_arg copy[ARG_COUNT];
    // Arguments past argc become integer 0 even when a pointer was passed: with argc 1, the second
    // and third are zeros.
    for (int i = 0; i < ARG_COUNT; ++i)
        copy[i] = (args[i] && i < argc) ? *args[i] : ipc_int_arg(0);
    return service(command, copy);
}

int client_call(const char *name, const char *path, uint32_t command, int argc, ipc_arg *a1,
                ipc_arg *a2, ipc_arg *a3, long long service)
{
    ipc_arg *args[ARG_COUNT] = {a1, a2, a3};
    // An unknown service number arrives here as a null path and fails before it is journalled.
    if (!path || argc < 0 || argc > ARG_COUNT)
        return TRANSPORT_FAILURE;
    if (tavrin_impl::fake_active()) {
        tavrin_fake::fake_call call = describe(name, args);
        call.text = path;
        call.ints.insert(call.ints.begin(), {service, command, argc});
        int result = 0;
        // A scripted answer wins over a route, and a route wins over the core's socket call. The
        // journal has the call in each case.
        if (tavrin_impl::fake_observe(call, &result))
            return result;
        if (const tavrin_fake::service_fn *s = tavrin_impl::fake_route(path))
            return call_in_process(*s, command, argc, args);
    }
    return core_ipc_call(path, command, argc, a1, a2, a3);
}

} // namespace

extern "C" int qv_ipc(const char *path, uint32_t command, int argc, struct ipc_arg *arg1,
                      struct ipc_arg *arg2, struct ipc_arg *arg3)
{
    // The final 0 fills the journal's service slot, as this caller names a path instead of a
    // number.
    return client_call("qv_ipc", path, command, argc, arg1, arg2, arg3, 0);
}

extern "C" int ipc_clientcall(int service, uint32_t command, int argc, struct ipc_arg *arg1,
                              struct ipc_arg *arg2, struct ipc_arg *arg3)
{
    return client_call("ipc_clientcall", tavrin_host::service_path(service), command, argc, arg1,
                       arg2, arg3, service);
}

extern "C" int kw_ipcserver_init2(const char *path, ipc_handler handler)
{
    return core_ipc_server_open(path, handler);
}

extern "C" int ipc_server_accept2(void)
{
    // Counts the attempt before a script can answer it, so the count covers scripted accepts and
    // those that find no client.
    tavrin_impl::count_call(tavrin_impl::COUNT_SERVER_ACCEPT);
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"ipc_server_accept2", {}, {}, {}, {}}; }, &scripted))
        return scripted;
    return core_ipc_server_step();
}

extern "C" int ipc_server_set_rules(const struct ipc_command_rule *rules, uint32_t count)
{
    return core_ipc_server_set_rules(rules, count);
}

namespace tavrin_host {

// Number 1 is the only one with a path; the null for others becomes TRANSPORT_FAILURE in
// client_call.
const char *service_path(int service)
{
    switch (service) {
    case 1:
        return WL_SERVICE_SOCKET;
    default:
        return nullptr;
    }
}

int service_listen(const char *path) { return core_service_listen(path); }

int service_serve_one(int listen_fd, service_handler_fn handler, void *context)
{
    return core_service_serve_one(listen_fd, handler, context);
}

int service_run(int listen_fd, service_handler_fn handler, void *context)
{
    return core_service_run(listen_fd, handler, context);
}

} // namespace tavrin_host
