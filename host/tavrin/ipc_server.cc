// Server side of the typed IPC. One request per connection; the server is
// single-threaded, so every read and write is bounded by a deadline and a
// misbehaving client is dropped rather than waited for.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "fake_hooks.h"
#include "ipc_wire.h"
#include "router_state.h"
#include "tavrin_host.h"

int g_ipcserver_sock = -1;

namespace {

using tavrin_impl::wire_reply;
using tavrin_impl::wire_request;

// Every copy handed to a handler lives here: up to IPC_MAX_BUFFER bytes in
// all, each padded with zeros to at least IPC_MIN_HANDLER_COPY.
alignas(8) unsigned char g_arena[IPC_MAX_BUFFER + tavrin_impl::ARG_COUNT * IPC_MIN_HANDLER_COPY];

bool fill_address(sockaddr_un &addr, const char *path)
{
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (!path || std::strlen(path) >= sizeof addr.sun_path)
        return false;
    std::strcpy(addr.sun_path, path);
    return true;
}

// A path that holds a socket nobody listens on is stale.
bool is_stale_socket(const char *path)
{
    struct stat st {};
    if (lstat(path, &st) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode)) {
        errno = EEXIST; // never replace anything but a socket
        return false;
    }
    sockaddr_un addr{};
    fill_address(addr, path);
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    bool live = connect(probe, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(probe);
    if (live)
        errno = EADDRINUSE; // another server answers there
    return !live;
}

void serve_connection(int fd, tavrin_host::service_handler_fn handler, void *context)
{
    const int64_t deadline = tavrin_impl::monotonic_ms() + tavrin_impl::REQUEST_DEADLINE_MS;
    // A small request arrives whole in the first read; larger buffers are
    // read on into their copies.
    alignas(8) unsigned char first[sizeof(wire_request) + IPC_MIN_HANDLER_COPY];
    size_t got = 0;
    wire_request request{};
    if (!tavrin_impl::read_at_least(fd, first, sizeof request, sizeof first, &got, deadline))
        return;
    std::memcpy(&request, first, sizeof request);
    const long payload = tavrin_impl::request_payload(request);
    if (payload < 0 || got > sizeof request + static_cast<size_t>(payload))
        return;                    // malformed, or more bytes than the head announced
    size_t early = sizeof request; // next unread byte of `first`
    ipc_arg args[tavrin_impl::ARG_COUNT];
    unsigned char *copy[tavrin_impl::ARG_COUNT] = {};
    size_t used = 0;
    for (int i = 0; i < tavrin_impl::ARG_COUNT; ++i) {
        const tavrin_impl::wire_arg &w = request.args[i];
        if (static_cast<uint32_t>(i) >= request.argc) {
            args[i] = ipc_arg{IPC_KIND_INT, 4, 0};
            continue;
        }
        if (w.kind == IPC_KIND_INT) {
            args[i] = ipc_arg{IPC_KIND_INT, 4, static_cast<ipc_word>(w.value)};
            continue;
        }
        const size_t room = w.length < IPC_MIN_HANDLER_COPY ? IPC_MIN_HANDLER_COPY : w.length;
        copy[i] = g_arena + used;
        used += (room + 7u) & ~size_t{7};
        std::memset(copy[i] + w.length, 0, room - w.length); // the padding; the rest is read
        const size_t from_first = got - early < w.length ? got - early : w.length;
        std::memcpy(copy[i], first + early, from_first);
        early += from_first;
        if (from_first < w.length &&
            !tavrin_impl::read_full(fd, copy[i] + from_first, w.length - from_first, deadline))
            return;
        args[i] = ipc_arg{IPC_KIND_BUFFER, w.length,
                          static_cast<ipc_word>(reinterpret_cast<uintptr_t>(copy[i]))};
    }
    // Bytes past the announced ones that are already there when the request
    // is complete make it malformed, whatever its size. (Bytes sent later
    // cannot be told from a new request on a closed connection: the server
    // does not wait for them, see docs/ipc.md.)
    if (early < got || tavrin_impl::bytes_waiting(fd))
        return;
    wire_reply reply{};
    reply.magic = tavrin_impl::REPLY_MAGIC;
    reply.result = handler(context, request.command, args);
    const int64_t reply_deadline = tavrin_impl::monotonic_ms() + tavrin_impl::REPLY_DEADLINE_MS;
    iovec parts[1 + tavrin_impl::ARG_COUNT];
    int count = 0;
    parts[count++] = iovec{&reply, sizeof reply};
    for (int i = 0; i < tavrin_impl::ARG_COUNT; ++i)
        if (copy[i] && request.args[i].length)
            parts[count++] = iovec{copy[i], request.args[i].length};
    tavrin_impl::write_parts(fd, parts, count, reply_deadline);
}

ipc_handler g_handler = nullptr;
const ipc_command_rule *g_rules = nullptr;
uint32_t g_rule_count = 0;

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
        for (int i = 0; i < tavrin_impl::ARG_COUNT; ++i) {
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

volatile sig_atomic_t g_stop = 0;

void on_stop(int) { g_stop = 1; }

} // namespace

namespace tavrin_host {

int service_listen(const char *path)
{
    sockaddr_un final_addr{};
    if (!fill_address(final_addr, path) || !is_stale_socket(path))
        return -1;
    // Bind under a temporary name, owner-only, then move it into place: the
    // path never names a socket that others could reach first.
    char temp[sizeof final_addr.sun_path];
    if (std::snprintf(temp, sizeof temp, "%s.%d.new", path, static_cast<int>(getpid())) >=
        static_cast<int>(sizeof temp))
        return -1;
    sockaddr_un temp_addr{};
    fill_address(temp_addr, temp);
    unlink(temp);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    mode_t old_mask = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr *>(&temp_addr), sizeof temp_addr);
    umask(old_mask);
    if (bound != 0 || listen(fd, 64) != 0 || rename(temp, path) != 0) {
        unlink(temp);
        close(fd);
        return -1;
    }
    return fd;
}

int service_serve_one(int listen_fd, service_handler_fn handler, void *context)
{
    if (listen_fd < 0 || !handler)
        return -1;
    int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return -1;
    serve_connection(fd, handler, context);
    close(fd);
    return 0;
}

int service_run(int listen_fd, service_handler_fn handler, void *context)
{
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    while (!g_stop) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listen_fd, &readable);
        timeval tv{0, 200000};
        if (select(listen_fd + 1, &readable, nullptr, nullptr, &tv) > 0)
            service_serve_one(listen_fd, handler, context);
    }
    return 0;
}

} // namespace tavrin_host

extern "C" int kw_ipcserver_init2(const char *path, ipc_handler handler)
{
    if (!handler)
        return -1;
    if (g_ipcserver_sock >= 0) { // a second start replaces this process's own server
        close(g_ipcserver_sock);
        g_ipcserver_sock = -1;
    }
    int fd = tavrin_host::service_listen(path);
    if (fd < 0)
        return -1;
    g_ipcserver_sock = fd;
    g_handler = handler;
    return 0;
}

extern "C" int ipc_server_accept2(void)
{
    tavrin_impl::count_call(tavrin_impl::COUNT_SERVER_ACCEPT);
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"ipc_server_accept2", {}, {}, {}, {}}; }, &scripted))
        return scripted;
    return tavrin_host::service_serve_one(g_ipcserver_sock, control_adapter, nullptr);
}

extern "C" int ipc_server_set_rules(const struct ipc_command_rule *rules, uint32_t count)
{
    if (count > IPC_MAX_RULES)
        return -1;
    g_rules = (rules && count) ? rules : nullptr;
    g_rule_count = g_rules ? count : 0;
    return 0;
}
