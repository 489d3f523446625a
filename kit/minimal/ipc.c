/* The client side of the typed IPC: one connection per request, the request
 * head and the bytes of its kind-5 arguments out, the reply head and the
 * same bytes back (docs/ipc.md). A call waits at most CALL_WAIT_MS in all
 * and raises no SIGPIPE: it runs inside its host. */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "minimal.h"
#include "secret_wipe.h"

#define REQUEST_MAGIC 0x3151564fu /* "OVQ1" */
#define REPLY_MAGIC 0x3152564fu   /* "OVR1" */
#define ARG_COUNT 3
#define CALL_WAIT_MS 5000
#define WIRELESS_SERVICE_PATH "/tmp/wireless_ipc"

/* Transport failures. */
#define BAD_REQUEST (-1)
#define NO_SERVER (-2)
#define NO_ANSWER (-3)
#define BAD_REPLY (-4)

struct wire_arg {
    uint32_t kind;
    uint32_t length;
    uint64_t value; /* kind 4: the integer; kind 5: 0 */
};
TAVRIN_CHECK_SIZE(struct wire_arg, 16);
TAVRIN_CHECK_OFFSET(struct wire_arg, kind, 0);
TAVRIN_CHECK_OFFSET(struct wire_arg, length, 4);
TAVRIN_CHECK_OFFSET(struct wire_arg, value, 8);

struct wire_request {
    uint32_t magic;
    uint32_t command;
    uint32_t argc;
    uint32_t reserved;
    struct wire_arg args[ARG_COUNT];
};
TAVRIN_CHECK_SIZE(struct wire_request, 64);
TAVRIN_CHECK_OFFSET(struct wire_request, magic, 0);
TAVRIN_CHECK_OFFSET(struct wire_request, command, 4);
TAVRIN_CHECK_OFFSET(struct wire_request, argc, 8);
TAVRIN_CHECK_OFFSET(struct wire_request, args, 16);

struct wire_reply {
    uint32_t magic;
    int32_t result;
    uint32_t reserved[2];
};
TAVRIN_CHECK_SIZE(struct wire_reply, 16);
TAVRIN_CHECK_OFFSET(struct wire_reply, magic, 0);
TAVRIN_CHECK_OFFSET(struct wire_reply, result, 4);

int64_t minimal_now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* Waits until `fd` is ready for `events` or the deadline passed: 1 or 0. */
static int ready_by(int fd, short events, int64_t deadline)
{
    for (;;) {
        const int64_t left = deadline - minimal_now_ms();
        if (left <= 0)
            return 0;
        struct pollfd p = {fd, events, 0};
        int r = poll(&p, 1, (int)left);
        if (r > 0)
            return 1;
        if (r < 0 && errno != EINTR)
            return 0;
    }
}

static int send_all(int fd, const void *data, size_t length, int64_t deadline)
{
    const uint8_t *p = data;
    while (length > 0) {
        ssize_t n = send(fd, p, length, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            length -= (size_t)n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!ready_by(fd, POLLOUT, deadline))
                return -1;
        } else {
            return -1;
        }
    }
    return 0;
}

static int receive_all(int fd, void *data, size_t length, int64_t deadline)
{
    uint8_t *p = data;
    while (length > 0) {
        ssize_t n = recv(fd, p, length, 0);
        if (n > 0) {
            p += n;
            length -= (size_t)n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!ready_by(fd, POLLIN, deadline))
                return -1;
        } else {
            return -1; /* closed early, or failed */
        }
    }
    return 0;
}

/* A connection to the server at `path`, or -1. A server whose queue is
 * full is tried again until the deadline. */
static int connect_to(const char *path, int64_t deadline)
{
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (strlen(path) >= sizeof addr.sun_path)
        return -1;
    memcpy(addr.sun_path, path, strlen(path));
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    while (connect(fd, (struct sockaddr *)&addr, sizeof addr) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || minimal_now_ms() >= deadline) {
            close(fd);
            return -1;
        }
        poll(NULL, 0, 10);
    }
    return fd;
}

/* One request and its reply over `fd`; the reply's buffers are staged in
 * `staging` and copied into the caller's only when the whole reply came. */
static int exchange(int fd, const struct wire_request *request, struct ipc_arg *const *args, uint8_t *staging,
                    size_t payload, int64_t deadline)
{
    if (send_all(fd, request, sizeof *request, deadline) != 0)
        return NO_ANSWER;
    for (int i = 0; i < ARG_COUNT; ++i)
        if (request->args[i].kind == IPC_KIND_BUFFER && request->args[i].length &&
            send_all(fd, (const void *)(uintptr_t)args[i]->value, request->args[i].length, deadline) != 0)
            return NO_ANSWER;
    struct wire_reply reply;
    if (receive_all(fd, &reply, sizeof reply, deadline) != 0)
        return NO_ANSWER;
    if (reply.magic != REPLY_MAGIC)
        return BAD_REPLY;
    if (payload && receive_all(fd, staging, payload, deadline) != 0)
        return NO_ANSWER;
    size_t at = 0;
    for (int i = 0; i < ARG_COUNT; ++i)
        if (request->args[i].kind == IPC_KIND_BUFFER && request->args[i].length) {
            memcpy((void *)(uintptr_t)args[i]->value, staging + at, request->args[i].length);
            at += request->args[i].length;
        }
    return reply.result;
}

MINIMAL_API int qv_ipc(const char *path, uint32_t command, int argc, struct ipc_arg *arg1, struct ipc_arg *arg2,
                       struct ipc_arg *arg3)
{
    struct ipc_arg *const args[ARG_COUNT] = {arg1, arg2, arg3};
    if (!path || argc < 0 || argc > ARG_COUNT)
        return BAD_REQUEST;
    struct wire_request request;
    memset(&request, 0, sizeof request);
    request.magic = REQUEST_MAGIC;
    request.command = command;
    request.argc = (uint32_t)argc;
    size_t payload = 0;
    for (int i = 0; i < ARG_COUNT; ++i) {
        struct wire_arg *w = &request.args[i];
        if (i >= argc || !args[i]) {
            w->kind = IPC_KIND_INT; /* left out: {4, 4, 0} */
            w->length = 4;
            continue;
        }
        w->kind = args[i]->kind;
        w->length = args[i]->length;
        if (w->kind == IPC_KIND_INT) {
            w->value = (uint32_t)args[i]->value;
        } else if (w->kind == IPC_KIND_BUFFER) {
            if (w->length && !args[i]->value)
                return BAD_REQUEST;
            payload += w->length;
        } else {
            return BAD_REQUEST;
        }
    }
    if (payload > IPC_MAX_BUFFER)
        return BAD_REQUEST;
    uint8_t *staging = payload ? malloc(payload) : NULL;
    if (payload && !staging)
        return BAD_REQUEST;
    const int64_t deadline = minimal_now_ms() + CALL_WAIT_MS;
    int fd = connect_to(path, deadline);
    int result = fd < 0 ? NO_SERVER : exchange(fd, &request, args, staging, payload, deadline);
    if (fd >= 0)
        close(fd);
    if (staging) {
        secret_wipe(staging, payload); /* a reply may carry a Wi-Fi key or a password */
        free(staging);
    }
    return result;
}

MINIMAL_API int ipc_clientcall(int service, uint32_t command, int argc, struct ipc_arg *arg1, struct ipc_arg *arg2,
                               struct ipc_arg *arg3)
{
    /* The one service this library knows: the wireless service. */
    if (service != 1)
        return BAD_REQUEST;
    return qv_ipc(WIRELESS_SERVICE_PATH, command, argc, arg1, arg2, arg3);
}
