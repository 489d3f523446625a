// Client side of the typed IPC.
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include "ipc_wire.h"
#include "monotonic.h"
#include "secret_wipe.h"
#include "services/ipc_args.h"
#include "tavrin_core.h"

namespace {

using core::wire_reply;
using core::wire_request;

constexpr int TRANSPORT_FAILURE = -1;
// Replies up to this size are staged on the caller's stack.
constexpr size_t STACK_STAGING = 2048;

// The socket paths are in /tmp, where any user may listen first: a server
// is answered only when it runs as root or as this user, else the call
// fails as if none listened, before a byte (a key, a password) is sent.
bool trusted_server(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == 0 || peer.uid == geteuid();
}

int connect_to(const char *path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (strlen(path) >= sizeof addr.sun_path)
        return -1;
    strcpy(addr.sun_path, path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || !trusted_server(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Copies the reply's buffers to the caller when the whole reply arrived in
// `staging`; the reply's result, or a transport failure.
int deliver(const wire_request &request, ipc_arg *const *args, const unsigned char *staging, bool whole)
{
    wire_reply reply{};
    if (whole)
        memcpy(&reply, staging, sizeof reply);
    if (!whole || reply.magic != core::REPLY_MAGIC)
        return TRANSPORT_FAILURE;
    size_t offset = sizeof(wire_reply);
    for (int i = 0; i < core::ARG_COUNT; ++i)
        if (request.args[i].kind == IPC_KIND_BUFFER && request.args[i].length) {
            memcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(args[i]->value)), staging + offset,
                   request.args[i].length);
            offset += request.args[i].length;
        }
    return reply.result;
}

int call_over_socket(const char *path, uint32_t command, int argc, ipc_arg *const *args)
{
    wire_request request{};
    request.magic = core::REQUEST_MAGIC;
    request.command = command;
    request.argc = static_cast<uint32_t>(argc);
    for (int i = 0; i < core::ARG_COUNT; ++i) {
        const ipc_arg a = (args[i] && i < argc) ? *args[i] : ipc_int_arg(0);
        request.args[i].kind = a.kind;
        request.args[i].length = a.length;
        request.args[i].value = a.kind == IPC_KIND_BUFFER ? 0 : static_cast<uint64_t>(a.value);
        if (a.kind == IPC_KIND_BUFFER && a.length && !a.value)
            return TRANSPORT_FAILURE;
    }
    if (core::request_payload(request) < 0)
        return TRANSPORT_FAILURE;

    int fd = connect_to(path);
    if (fd < 0)
        return TRANSPORT_FAILURE;
    const int64_t deadline = core::monotonic_ms() + core::CALL_DEADLINE_MS;
    // Head and buffers leave in one write, so the server finds the whole
    // request at once.
    iovec parts[1 + core::ARG_COUNT];
    int count = 0;
    parts[count++] = iovec{&request, sizeof request};
    for (int i = 0; i < core::ARG_COUNT; ++i)
        if (request.args[i].kind == IPC_KIND_BUFFER && request.args[i].length)
            parts[count++] = iovec{reinterpret_cast<void *>(static_cast<uintptr_t>(args[i]->value)),
                                   request.args[i].length};
    bool ok = core::write_parts(fd, parts, count, deadline);
    // The reply's buffers go to the caller only when the whole reply arrived,
    // so it lands in a staging area of this call first (callers may call
    // from several threads at once): on the stack for the usual small
    // records, from the heap for larger ones.
    const size_t expected = sizeof(wire_reply) + static_cast<size_t>(core::request_payload(request));
    unsigned char small[sizeof(wire_reply) + STACK_STAGING];
    unsigned char *staging = expected <= sizeof small ? small : static_cast<unsigned char *>(malloc(expected));
    ok = ok && staging && core::read_blocking(fd, staging, expected, deadline);
    close(fd);
    const int result = deliver(request, args, staging, ok);
    // A reply may carry a key or a password: the staging area is wiped on
    // every way out, and freed when it came from the heap.
    if (staging)
        secret_wipe(staging, expected);
    if (staging != small)
        free(staging);
    return result;
}

} // namespace

extern "C" int core_ipc_call(const char *path, uint32_t command, int argc, struct ipc_arg *arg1,
                             struct ipc_arg *arg2, struct ipc_arg *arg3)
{
    ipc_arg *args[core::ARG_COUNT] = {arg1, arg2, arg3};
    if (!path || argc < 0 || argc > core::ARG_COUNT)
        return TRANSPORT_FAILURE;
    return call_over_socket(path, command, argc, args);
}
