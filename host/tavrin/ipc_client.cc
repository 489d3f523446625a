// Client side of the typed IPC.
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "fake_hooks.h"
#include "ipc_wire.h"
#include "tavrin_host.h"

namespace {

using tavrin_impl::wire_reply;
using tavrin_impl::wire_request;

// Returned before any of the caller's buffers is written, so a failed call over the socket leaves
// them as they were.
constexpr int TRANSPORT_FAILURE = -1;
// Replies up to this size are staged on the caller's stack.
constexpr size_t STACK_STAGING = 2048;

// Stands in for an argument that is null or past argc, so each slot of a request is filled.
ipc_arg empty_arg() { return ipc_arg{IPC_KIND_INT, 4, 0}; }

// Puts three numbers per argument into ints: kind, length and value. client_call later inserts
// three more in front, so the kind of argument i ends up at index 3 + 3 * i, for example 9 for the
// third.
tavrin_fake::fake_call describe(const char *name, ipc_arg *const *args)
{
    tavrin_fake::fake_call call{name, {}, {}, {}, {}};
    bool have_data = false;
    for (int i = 0; i < tavrin_impl::ARG_COUNT; ++i) {
        const ipc_arg a = args[i] ? *args[i] : empty_arg();
        call.ints.push_back(a.kind);
        call.ints.push_back(a.length);
        // A buffer's address is journaled as 0, since it would differ from run to run.
        call.ints.push_back(a.kind == IPC_KIND_BUFFER ? 0 : static_cast<long long>(a.value));
        call.ptrs.push_back(args[i]);
        // Only the first non-null buffer has its bytes copied; unlike ptrs, this copy stays in the
        // journal.
        if (!have_data && args[i] && a.kind == IPC_KIND_BUFFER && a.value) {
            const auto *bytes = reinterpret_cast<const uint8_t *>(static_cast<uintptr_t>(a.value));
            call.data.assign(bytes, bytes + a.length);
            have_data = true;
        }
    }
    return call;
}

int connect_to(const char *path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The length must leave room for the closing zero, which keeps the strcpy below within
    // sun_path.
    if (std::strlen(path) >= sizeof addr.sun_path)
        return -1;
    std::strcpy(addr.sun_path, path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends one request on a connection of its own and waits for the reply. A reply has the same
// layout as the request: a head, then each non-empty buffer at the length it was sent with, in
// argument order.
int call_over_socket(const char *path, uint32_t command, int argc, ipc_arg *const *args)
{
    wire_request request{};
    request.magic = tavrin_impl::REQUEST_MAGIC;
    request.command = command;
    request.argc = static_cast<uint32_t>(argc);
    for (int i = 0; i < tavrin_impl::ARG_COUNT; ++i) {
        const ipc_arg a = (args[i] && i < argc) ? *args[i] : empty_arg();
        request.args[i].kind = a.kind;
        request.args[i].length = a.length;
        // An address means nothing to another process, so a buffer travels as its length here and
        // its bytes after the head.
        request.args[i].value = a.kind == IPC_KIND_BUFFER ? 0 : static_cast<uint64_t>(a.value);
        // A null buffer is accepted only with length 0; this is checked before anything connects.
        if (a.kind == IPC_KIND_BUFFER && a.length && !a.value)
            return TRANSPORT_FAILURE;
    }
    // Refusing a negative size here is what lets the same result be cast to size_t further down.
    if (tavrin_impl::request_payload(request) < 0)
        return TRANSPORT_FAILURE;

    int fd = connect_to(path);
    if (fd < 0)
        return TRANSPORT_FAILURE;
    // One deadline covers both the write and the read; it starts once the connection is made.
    const int64_t deadline = tavrin_impl::monotonic_ms() + tavrin_impl::CALL_DEADLINE_MS;
    // Head and buffers leave in one write, so the server finds the whole
    // request at once.
    iovec parts[1 + tavrin_impl::ARG_COUNT];
    int count = 0;
    parts[count++] = iovec{&request, sizeof request};
    // Empty buffers add no part. The copy back at the end uses the same test, so both walk the
    // same buffers.
    for (int i = 0; i < tavrin_impl::ARG_COUNT; ++i)
        if (request.args[i].kind == IPC_KIND_BUFFER && request.args[i].length)
            parts[count++] = iovec{reinterpret_cast<void *>(static_cast<uintptr_t>(args[i]->value)),
                                   request.args[i].length};
    bool ok = tavrin_impl::write_parts(fd, parts, count, deadline);
    // The reply's buffers go to the caller only when the whole reply arrived,
    // so it lands in a staging area of this call first (callers may call
    // from several threads at once): on the stack for the usual small
    // records, from the heap for larger ones.
    const size_t expected = sizeof(wire_reply) + static_cast<size_t>(tavrin_impl::request_payload(request));
    unsigned char small[sizeof(wire_reply) + STACK_STAGING];
    // A payload of 2048 bytes still fits on the stack; 2049 goes to the heap.
    unsigned char *staging = expected <= sizeof small ? small : static_cast<unsigned char *>(std::malloc(expected));
    // Nothing is read when the write or the allocation failed; both cases still reach the close
    // below.
    ok = ok && staging && tavrin_impl::read_blocking(fd, staging, expected, deadline);
    close(fd);
    // Wipes the staging area on every way out, since a reply may carry a key
    // or a password, and frees it when it came from the heap.
    struct release {
        unsigned char *area, *small;
        size_t size;
        ~release()
        {
            // A plain memset could be optimised away here, because the memory is not read again.
            if (area)
                explicit_bzero(area, size);
            if (area != small)
                std::free(area);
        }
    } release{staging, small, expected};
    wire_reply reply{};
    // Without a whole reply the head stays zero and the staging bytes are never looked at.
    if (ok)
        std::memcpy(&reply, staging, sizeof reply);
    ok = ok && reply.magic == tavrin_impl::REPLY_MAGIC;
    if (!ok)
        return TRANSPORT_FAILURE;
    // With buffers of 16 and 100 bytes, the first is copied from just past the head and the second
    // from 16 bytes further on. The lengths come from the request, the same ones `expected` was
    // computed from.
    size_t offset = sizeof(wire_reply);
    for (int i = 0; i < tavrin_impl::ARG_COUNT; ++i)
        if (request.args[i].kind == IPC_KIND_BUFFER && request.args[i].length) {
            std::memcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(args[i]->value)),
                        staging + offset, request.args[i].length);
            offset += request.args[i].length;
        }
    return reply.result;
}

// The service may change kind, length or value without the caller seeing it, since it gets copies
// of the arguments. Buffer values still point at the caller's memory, so what it writes there
// arrives directly.
int call_in_process(const tavrin_fake::service_fn &service, uint32_t command, int argc,
                    ipc_arg *const *args)
{
    ipc_arg copy[tavrin_impl::ARG_COUNT];
    for (int i = 0; i < tavrin_impl::ARG_COUNT; ++i)
        copy[i] = (args[i] && i < argc) ? *args[i] : empty_arg();
    return service(command, copy);
}

// Both entry points end here. A scripted answer comes first, then a route for the path, then the
// real socket, so a path without a route goes to the socket even during a test.
int client_call(const char *name, const char *path, uint32_t command, int argc, ipc_arg *a1,
                ipc_arg *a2, ipc_arg *a3, long long service)
{
    ipc_arg *args[tavrin_impl::ARG_COUNT] = {a1, a2, a3};
    // ipc_clientcall passes a null path for an unknown service number; such a call fails here and
    // is never journaled.
    if (!path || argc < 0 || argc > tavrin_impl::ARG_COUNT)
        return TRANSPORT_FAILURE;
    if (tavrin_impl::fake_active()) {
        tavrin_fake::fake_call call = describe(name, args);
        call.text = path;
        // For qv_ipc with command 7 and argc 1, ints begins 0, 7, 1.
        call.ints.insert(call.ints.begin(), {service, command, argc});
        int result = 0;
        if (tavrin_impl::fake_observe(call, &result))
            return result;
        if (const tavrin_fake::service_fn *s = tavrin_impl::fake_route(path))
            return call_in_process(*s, command, argc, args);
    }
    return call_over_socket(path, command, argc, args);
}

} // namespace

extern "C" int qv_ipc(const char *path, uint32_t command, int argc, struct ipc_arg *arg1,
                      struct ipc_arg *arg2, struct ipc_arg *arg3)
{
    return client_call("qv_ipc", path, command, argc, arg1, arg2, arg3, 0);
}

extern "C" int ipc_clientcall(int service, uint32_t command, int argc, struct ipc_arg *arg1,
                              struct ipc_arg *arg2, struct ipc_arg *arg3)
{
    return client_call("ipc_clientcall", tavrin_host::service_path(service), command, argc, arg1,
                       arg2, arg3, service);
}

namespace tavrin_host {

// Returns null for a number without a path, which client_call turns into a failure.
const char *service_path(int service)
{
    switch (service) {
    case 1:
        return "/tmp/wireless_ipc";
    default:
        return nullptr;
    }
}

} // namespace tavrin_host
