#include "ipc_wire.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "monotonic.h"

namespace core {

long request_payload(const wire_request &request)
{
    if (request.magic != REQUEST_MAGIC || request.argc > static_cast<uint32_t>(ARG_COUNT))
        return -1;
    unsigned long total = 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(ARG_COUNT); ++i) {
        const wire_arg &arg = request.args[i];
        // An argument past the count is {4, 4, 0}: nothing of it is read.
        if (i >= request.argc && (arg.kind != IPC_KIND_INT || arg.length != 4 || arg.value != 0))
            return -1;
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
    if (total > IPC_MAX_BUFFER)
        return -1;
    return static_cast<long>(total);
}

namespace {

bool wait_for(int fd, short events, int64_t deadline_ms)
{
    for (;;) {
        int64_t left = deadline_ms - monotonic_ms();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        return true;
    }
}

} // namespace

bool write_parts(int fd, iovec *parts, int count, int64_t deadline_ms)
{
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(count);
        ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(fd, POLLOUT, deadline_ms))
                return false;
            continue;
        }
        size_t done = static_cast<size_t>(n);
        while (count > 0 && done >= parts->iov_len) {
            done -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char *>(parts->iov_base) + done;
            parts->iov_len -= done;
        }
    }
    return true;
}

bool read_blocking(int fd, void *buffer, size_t length, int64_t deadline_ms)
{
    auto *p = static_cast<unsigned char *>(buffer);
    size_t done = 0;
    while (done < length) {
        const int64_t left = deadline_ms - monotonic_ms();
        if (left <= 0)
            return false;
        timeval timeout{static_cast<time_t>(left / 1000), static_cast<suseconds_t>((left % 1000) * 1000)};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ssize_t n = recv(fd, p + done, length - done, MSG_WAITALL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}

} // namespace core
