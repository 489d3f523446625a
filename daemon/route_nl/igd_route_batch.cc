// Route adds sent many to one write. The kernel handles the requests of one
// write one after another and answers a failed one at once with its error
// (by sequence number); only the last request asks for an acknowledgement
// of success too. When that arrives every earlier answer has arrived, so a
// request with no answer succeeded: every route keeps its own result without
// the kernel queueing an acknowledgement per route.
#include "igd_libnl.h"

#include <poll.h>
#include <sys/socket.h>

#include <errno.h>
#include <string.h>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netlink/msg.h>
#include <netlink/netlink.h>
#include <netlink/socket.h>

#include "tavrin_console.h"

namespace {

// One route request: the header, the route message, table, destination and
// gateway; the same size on every target (netlink aligns to 4 bytes).
constexpr size_t REQUEST_SIZE = NLMSG_SPACE(sizeof(rtmsg)) + 3 * RTA_SPACE(4);
static_assert(REQUEST_SIZE == 52, "a route request is 52 bytes");
constexpr uint32_t SEQ_BASE = 0x52000000u; // apart from libnl's own numbers
constexpr int RECEIVE_BATCH = 32;
constexpr size_t ANSWER_MAX = 512;
constexpr int ANSWER_WAIT_MS = 5000;
// Receive-buffer bytes the kernel counts for one answer, with room to spare
// (about 830 on a 64-bit kernel, less on a 32-bit one). A batch is no larger
// than the answers the buffer holds when every route fails: an answer that
// does not fit is dropped, and with the last one every route's result.
constexpr int ANSWER_ROOM = 1024;

struct batch {
    int count = 0;
    int limit = 0; // routes of this batch, set as it starts
    size_t used = 0;
    size_t last = 0; // offset of the latest request
    uint32_t seq = SEQ_BASE;
    alignas(nlmsghdr) uint8_t bytes[IGD_ROUTE_BATCH_MAX * REQUEST_SIZE];
};

batch g_batch;
uint8_t g_answers[RECEIVE_BATCH][ANSWER_MAX];

// Takes the answers in one received datagram: a failure marks its route;
// the answer to the last request ends the batch.
void take_answer(const uint8_t *data, size_t size, uint32_t first_seq, int count, int *results, bool *done)
{
    const nlmsghdr *h = reinterpret_cast<const nlmsghdr *>(data);
    int left = static_cast<int>(size);
    // The netlink macros compare the header's unsigned length with the
    // signed count they take.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
    for (; NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
        if (h->nlmsg_type != NLMSG_ERROR || h->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
            continue;
        const nlmsgerr *e = static_cast<const nlmsgerr *>(NLMSG_DATA(h));
        uint32_t index = e->msg.nlmsg_seq - first_seq;
        if (index >= static_cast<uint32_t>(count))
            continue;
        if (e->error != 0)
            results[index] = -1;
        if (index == static_cast<uint32_t>(count - 1))
            *done = true;
    }
#pragma GCC diagnostic pop
}

// Appends one attribute of `size` bytes.
uint8_t *put_attr(uint8_t *at, uint16_t type, const void *data, uint16_t size)
{
    rtattr *a = reinterpret_cast<rtattr *>(at);
    a->rta_type = type;
    a->rta_len = static_cast<uint16_t>(RTA_LENGTH(size));
    memcpy(RTA_DATA(a), data, size);
    return at + RTA_SPACE(size);
}

} // namespace

extern "C" int igd_route_batch_room(struct nl_sock *handle)
{
    if (!handle)
        return 0;
    if (g_batch.count == 0) {
        int size = 0;
        socklen_t length = sizeof size;
        if (getsockopt(nl_socket_get_fd(handle), SOL_SOCKET, SO_RCVBUF, &size, &length) != 0)
            size = 0;
        g_batch.limit = size / ANSWER_ROOM;
        if (g_batch.limit > IGD_ROUTE_BATCH_MAX)
            g_batch.limit = IGD_ROUTE_BATCH_MAX;
        if (g_batch.limit < 1)
            g_batch.limit = 1;
    }
    return g_batch.limit - g_batch.count;
}

extern "C" int igd_route_batch_add(struct nl_sock *handle, uint32_t dst, int prefix, uint32_t gw, uint32_t table)
{
    if (prefix < 0 || prefix > 32 || igd_route_batch_room(handle) <= 0)
        return -1;
    uint8_t *at = g_batch.bytes + g_batch.used;
    memset(at, 0, REQUEST_SIZE);
    nlmsghdr *h = reinterpret_cast<nlmsghdr *>(at);
    h->nlmsg_len = static_cast<uint32_t>(REQUEST_SIZE);
    h->nlmsg_type = RTM_NEWROUTE;
    h->nlmsg_flags = NLM_F_REQUEST | NLM_F_CREATE;
    h->nlmsg_seq = g_batch.seq + static_cast<uint32_t>(g_batch.count);
    h->nlmsg_pid = nl_socket_get_local_port(handle);
    rtmsg *r = static_cast<rtmsg *>(NLMSG_DATA(h));
    r->rtm_family = AF_INET;
    r->rtm_dst_len = static_cast<unsigned char>(prefix);
    r->rtm_table = static_cast<unsigned char>(table < 256 ? table : 0u); // larger: RTA_TABLE only
    r->rtm_protocol = RTPROT_STATIC;
    r->rtm_scope = RT_SCOPE_UNIVERSE;
    r->rtm_type = RTN_UNICAST;
    uint8_t *attr = at + NLMSG_SPACE(sizeof(rtmsg));
    attr = put_attr(attr, RTA_TABLE, &table, 4);
    attr = put_attr(attr, RTA_DST, &dst, 4);
    put_attr(attr, RTA_GATEWAY, &gw, 4);
    g_batch.last = g_batch.used;
    g_batch.used += REQUEST_SIZE;
    return g_batch.count++;
}

extern "C" int igd_route_batch_collect(struct nl_sock *handle, int *results, int capacity)
{
    const int count = g_batch.count;
    const uint32_t first = g_batch.seq;
    const size_t used = g_batch.used;
    g_batch.count = 0;
    g_batch.used = 0;
    g_batch.seq += IGD_ROUTE_BATCH_MAX;
    if (g_batch.seq >= 0x7f000000u)
        g_batch.seq = SEQ_BASE;
    if (count == 0 || !results || capacity < count)
        return 0;
    for (int i = 0; i < count; ++i)
        results[i] = 0; // unless the kernel answers with an error
    reinterpret_cast<nlmsghdr *>(g_batch.bytes + g_batch.last)->nlmsg_flags |= NLM_F_ACK;

    bool done = false;
    const int fd = handle ? nl_socket_get_fd(handle) : -1;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent = -1;
    if (fd >= 0) {
        do
            sent = sendto(fd, g_batch.bytes, used, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel);
        while (sent < 0 && errno == EINTR);
    }
    if (sent == static_cast<ssize_t>(used)) {
        mmsghdr headers[RECEIVE_BATCH];
        iovec parts[RECEIVE_BATCH];
        while (!done) {
            pollfd p{fd, POLLIN, 0};
            int ready = poll(&p, 1, ANSWER_WAIT_MS);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            for (int i = 0; i < RECEIVE_BATCH; ++i) {
                parts[i] = iovec{g_answers[i], ANSWER_MAX};
                headers[i] = mmsghdr{};
                headers[i].msg_hdr.msg_iov = &parts[i];
                headers[i].msg_hdr.msg_iovlen = 1;
            }
            int got = recvmmsg(fd, headers, RECEIVE_BATCH, MSG_DONTWAIT, nullptr);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got < 0)
                break; // answers lost
            for (int i = 0; i < got; ++i)
                take_answer(g_answers[i], headers[i].msg_len, first, count, results, &done);
        }
    }
    // Without the last answer, silence proves nothing: every route of the
    // batch counts as failed.
    for (int i = 0; i < count && !done; ++i)
        results[i] = -1;
    for (int i = 0; i < count; ++i) {
        if (results[i] != 0) {
            results[i] = -1;
            console_printf("ROUTE_DEBUG:[%s:%d] route add failed\n", "igd_route_add", __LINE__);
        }
    }
    return count;
}
