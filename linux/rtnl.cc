#include "rtnl.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace tavrin_linux {
namespace {

constexpr size_t RECEIVE_SIZE = 8192; // the kernel fills dump parts to at most a page or 8 KiB

int open_socket()
{
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    const struct timeval wait = {2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_nl local;
    memset(&local, 0, sizeof local);
    local.nl_family = AF_NETLINK;
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

uint32_t next_sequence()
{
    static uint32_t sequence = 0;
    return __atomic_add_fetch(&sequence, 1, __ATOMIC_RELAXED) + static_cast<uint32_t>(time(nullptr));
}

// One part of the answer: >0 to read on, 0 done, <0 failure.
int take_part(const char *buffer, size_t size, uint32_t sequence, rtnl_each_fn each, void *context)
{
    size_t left = size;
    for (const nlmsghdr *m = reinterpret_cast<const nlmsghdr *>(buffer); NLMSG_OK(m, left); m = NLMSG_NEXT(m, left)) {
        if (m->nlmsg_seq != sequence)
            continue; // an answer to an earlier request of the same socket
        if (m->nlmsg_type == NLMSG_DONE)
            return 0;
        if (m->nlmsg_type == NLMSG_ERROR)
            return -1;
        if (const int r = each(m, context))
            return r > 0 ? 0 : -1;
    }
    return left == 0 ? 1 : -1;
}

} // namespace

int rtnl_dump(uint16_t type, uint8_t family, size_t header_size, rtnl_each_fn each, void *context)
{
    if (header_size > 16)
        return -1;
    const int fd = open_socket();
    if (fd < 0)
        return -1;
    struct {
        nlmsghdr header;
        unsigned char body[16];
    } request;
    memset(&request, 0, sizeof request);
    request.header.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(header_size));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = next_sequence();
    request.body[0] = family;
    sockaddr_nl kernel;
    memset(&kernel, 0, sizeof kernel);
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0) {
        close(fd);
        return -1;
    }
    alignas(nlmsghdr) char buffer[RECEIVE_SIZE];
    int result = 1;
    while (result > 0) {
        // MSG_TRUNC: the length of a message larger than the buffer, so a cut
        // one is seen and refused.
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_TRUNC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || static_cast<size_t>(n) > sizeof buffer) {
            result = -1;
            break;
        }
        result = take_part(buffer, static_cast<size_t>(n), request.header.nlmsg_seq, each, context);
    }
    close(fd);
    return result;
}

bool rtnl_attributes(const nlmsghdr *message, size_t header_size, const rtattr **table, size_t max)
{
    memset(table, 0, sizeof *table * max);
    if (message->nlmsg_len < NLMSG_LENGTH(header_size))
        return false;
    const size_t skip = NLMSG_ALIGN(header_size);
    if (message->nlmsg_len < NLMSG_HDRLEN + skip)
        return false;
    // Walked by hand: RTA_NEXT on an unsigned count runs past the end when
    // the last attribute lacks its padding (which the kernel allows).
    size_t left = message->nlmsg_len - NLMSG_HDRLEN - skip;
    const char *at = reinterpret_cast<const char *>(NLMSG_DATA(message)) + skip;
    while (left >= sizeof(rtattr)) {
        const rtattr *a = reinterpret_cast<const rtattr *>(at);
        if (a->rta_len < sizeof(rtattr) || a->rta_len > left)
            return false;
        if (a->rta_type < max)
            table[a->rta_type] = a;
        const size_t step = RTA_ALIGN(a->rta_len);
        if (step >= left)
            break;
        at += step;
        left -= step;
    }
    return true;
}

namespace {

struct link_query {
    const char *name;
    int index;
};

int match_link(const nlmsghdr *m, void *context)
{
    link_query *q = static_cast<link_query *>(context);
    if (m->nlmsg_type != RTM_NEWLINK)
        return 0;
    const rtattr *at[IFLA_MAX + 1];
    if (!rtnl_attributes(m, sizeof(ifinfomsg), at, IFLA_MAX + 1) || !at[IFLA_IFNAME])
        return 0;
    const char *name = static_cast<const char *>(rta_payload(at[IFLA_IFNAME]));
    const size_t n = strnlen(name, rta_payload_size(at[IFLA_IFNAME]));
    if (n == strlen(q->name) && memcmp(name, q->name, n) == 0)
        q->index = static_cast<const ifinfomsg *>(NLMSG_DATA(m))->ifi_index;
    return 0;
}

} // namespace

int rtnl_link_index(const char *name, int *index)
{
    link_query q{name, 0};
    if (rtnl_dump(RTM_GETLINK, AF_UNSPEC, sizeof(ifinfomsg), match_link, &q) != 0 || q.index <= 0)
        return -1;
    *index = q.index;
    return 0;
}

} // namespace tavrin_linux
