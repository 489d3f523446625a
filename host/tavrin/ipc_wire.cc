/*
 * Checks the head of a request and moves exact byte counts over a socket before a deadline. The
 * deadline is a point on the monotonic_ms clock, not a duration, so several transfers can share
 * one. Reads and writes first try without blocking and wait only when the socket is not ready, so
 * data already there gets through even after the deadline.
 */
#include "ipc_wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace tavrin_impl {

long request_payload(const WireRequest &request)
{
    if (request.magic != kRequestMagic || request.argc > static_cast<uint32_t>(kArgs))
        return -1;
    unsigned long total = 0;
    // Slots past argc are checked and summed as well, so unused ones must still be well formed. An
    // integer adds nothing: an integer with buffers of 100 and 20 bytes gives 120.
    for (const WireArg &arg : request.args) {
        if (arg.kind == IPC_KIND_INT) {
            if (arg.length != 4)
                return -1;
        } else if (arg.kind == IPC_KIND_BUFFER) {
            if (arg.length > IPC_MAX_BUFFER)
                return -1;
            total += arg.length;
        } else {
            return -1;
        }
    }
    // The buffers share one limit: each may fit alone and the request still be refused for their
    // sum.
    if (total > IPC_MAX_BUFFER)
        return -1;
    return static_cast<long>(total);
}

int64_t monotonic_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {

bool wait_for(int fd, short events, int64_t deadline_ms)
{
    for (;;) {
        // Worked out again on each pass, so signals that interrupt poll cannot stretch the wait.
        int64_t left = deadline_ms - monotonic_ms();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // An error or hang-up also ends the wait with true; the caller's next recv or send then
        // reports it.
        return true;
    }
}

} // namespace

bool read_full(int fd, void *buffer, size_t length, int64_t deadline_ms)
{
    auto *p = static_cast<unsigned char *>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t n = recv(fd, p + done, length - done, MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n == 0)
            return false; // peer closed early
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (!wait_for(fd, POLLIN, deadline_ms))
            return false;
    }
    return true;
}

bool write_full(int fd, const void *buffer, size_t length, int64_t deadline_ms)
{
    const auto *p = static_cast<const unsigned char *>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t n = send(fd, p + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (!wait_for(fd, POLLOUT, deadline_ms))
            return false;
    }
    return true;
}

} // namespace tavrin_impl
