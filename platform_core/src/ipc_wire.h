// Wire encoding of the typed IPC (see docs/ipc.md). One connection carries
// one request and its reply; all words are in the machine's byte order.
//
//   request: wire_request, then the bytes of each kind-5 argument in order
//   reply:   wire_reply,   then the bytes of each kind-5 argument in order
//            (the server's copy, the request's length each)
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/uio.h>

#include "tavrin_ipc.h"

namespace core {

constexpr uint32_t REQUEST_MAGIC = 0x3151564f; // "OVQ1"
constexpr uint32_t REPLY_MAGIC = 0x3152564f;   // "OVR1"
constexpr int ARG_COUNT = 3;

struct wire_arg {
    uint32_t kind;
    uint32_t length;
    uint64_t value; // kind 4: the integer; kind 5: unused (0)
};
static_assert(sizeof(wire_arg) == 16, "wire argument is 16 bytes");

struct wire_request {
    uint32_t magic;
    uint32_t command;
    uint32_t argc; // arguments in use, 0 to 3; the rest are {4, 4, 0}
    uint32_t reserved;
    wire_arg args[ARG_COUNT];
};
static_assert(sizeof(wire_request) == 64, "request head is 64 bytes");

struct wire_reply {
    uint32_t magic;
    int32_t result;
    uint32_t reserved[2];
};
static_assert(sizeof(wire_reply) == 16, "reply head is 16 bytes");

// Limits on the server side.
constexpr int REQUEST_DEADLINE_MS = 200; // whole request, from accept
constexpr int REPLY_DEADLINE_MS = 200;
// On the client side.
constexpr int CALL_DEADLINE_MS = 5000;

// Checks a request head: magic, argument count, kinds and lengths, and the
// total of kind-5 bytes. Returns that total, or -1.
long request_payload(const wire_request &request);

// Writes every part in order, as few writes as the socket allows; never
// raises SIGPIPE.
bool write_parts(int fd, iovec *parts, int count, int64_t deadline_ms);
// Reads exactly `length` bytes with blocking reads, each bounded by the time
// left before the deadline (for clients, which have nothing else to do).
// Deadlines are core::monotonic_ms() times.
bool read_blocking(int fd, void *buffer, size_t length, int64_t deadline_ms);

} // namespace core
