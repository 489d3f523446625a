/* Event sockets: each subscriber is an AF_UNIX datagram socket bound in
 * EVENT_FOLDER under a name that carries its groups
 * ("<mask in hex>.<pid>.<serial>"), so that a poster sends a message to
 * every socket there whose mask has the message's group, and drops the
 * names that refuse it (their socket was closed). libassist posts nothing,
 * so this library has no poster. One datagram is one message. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "minimal.h"
#include "tavrin_event.h"

#define EVENT_FOLDER "/tmp/.tavrin-minimal-events"

static uint32_t g_serial;

MINIMAL_API int __nlk_msg_init(struct nlk_handle *handle, uint32_t group_mask, int a, int b)
{
    (void)a;
    (void)b;
    if (!handle || group_mask == 0)
        return -1;
    if (mkdir(EVENT_FOLDER, 0700) != 0 && errno != EEXIST)
        return -1;
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const uint32_t serial = ++g_serial;
    const int n = snprintf(addr.sun_path, sizeof addr.sun_path, EVENT_FOLDER "/%08x.%d.%u", group_mask,
                           (int)getpid(), serial);
    if (n < 0 || (size_t)n >= sizeof addr.sun_path)
        return -1;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    unlink(addr.sun_path); /* left by an earlier process of the same pid */
    if (bind(fd, (struct sockaddr *)&addr, sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    memset(handle, 0, sizeof *handle);
    handle->group_mask = group_mask;
    handle->pid = (uint32_t)getpid();
    handle->seq = serial;
    handle->fd = fd;
    return 0;
}

MINIMAL_API int nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size)
{
    /* Only the descriptor counts: a handle holding nothing else reads the same. */
    if (!handle || handle->fd < 0 || !buffer)
        return -1;
    for (;;) {
        ssize_t n = recv(handle->fd, buffer, size, 0);
        if (n >= 0)
            return (int)n;
        if (errno != EINTR)
            return -1;
    }
}
