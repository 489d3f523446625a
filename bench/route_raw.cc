// route_raw: the raw-netlink limit of a domestic-list load, route_bench's
// baseline. It reads the same list, builds every route request in one
// buffer, sends them in large writes and asks for a single acknowledgement,
// on the last request: the kernel answers only a failed request besides.
// No objects, no texts, no events: what a load cannot do without.
//
//   route_raw LIST GATEWAY TABLE
//
// Prints "raw ROUTES routes FAILED failed NS ns", NS the time from opening
// the list to the last acknowledgement; exits 1 when a write or the answer
// fails, 2 for a bad command line.
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

namespace {

constexpr size_t WRITE_MAX = 128 * 1024; // below the default send buffer
// The fixed size of one request: 28 bytes of aligned netlink and route headers plus three 8-byte
// attributes, 52 in all. The write loop and the lookup of the last request rely on this one size,
// so another attribute must be counted here.
constexpr size_t REQUEST = NLMSG_SPACE(sizeof(rtmsg)) + 3 * RTA_SPACE(4);

long long now_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Writes one attribute with a 4-byte value and returns the place for the next. The value is copied
// as it lies in memory, so an address must come in network order and a table number in host order.
// The caller provides the 8 bytes.
uint8_t *put_attr(uint8_t *at, uint16_t type, uint32_t value)
{
    rtattr *a = reinterpret_cast<rtattr *>(at);
    a->rta_type = type;
    a->rta_len = RTA_LENGTH(4);
    std::memcpy(RTA_DATA(a), &value, 4);
    return at + RTA_SPACE(4);
}

// "A.B.C.D/N" at p: the network (network order) and N; false for anything else.
bool parse(const char *&p, const char *end, uint32_t *dst, int *bits)
{
    uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
        uint32_t n = 0;
        int digits = 0;
        // At most three digits are taken, so n cannot overflow; in "0255" the fourth digit then
        // fails the separator test.
        while (p < end && *p >= '0' && *p <= '9' && digits < 3) {
            n = n * 10 + static_cast<uint32_t>(*p++ - '0');
            ++digits;
        }
        if (digits == 0 || n > 255 || p == end || *p++ != (part < 3 ? '.' : '/'))
            return false;
        value = value << 8 | n;
    }
    int b = 0;
    while (p < end && *p >= '0' && *p <= '9')
        b = b * 10 + (*p++ - '0');
    if (b > 32)
        return false;
    const uint32_t mask = b == 0 ? 0 : ~0u << (32 - b);
    *dst = htonl(value & mask);
    *bits = b;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: route_raw LIST GATEWAY TABLE\n");
        return 2;
    }
    in_addr gateway{};
    const long table = std::strtol(argv[3], nullptr, 10);
    // The table must fit rtm_table, which is a single byte.
    if (inet_pton(AF_INET, argv[2], &gateway) != 1 || table <= 0 || table > 255) {
        std::fprintf(stderr, "route_raw: '%s' is no gateway or '%s' no table of 1-255\n", argv[2], argv[3]);
        return 2;
    }

    // The clock starts before the list is opened, so reading and parsing count as part of the
    // load.
    const long long start = now_ns();
    const int list = open(argv[1], O_RDONLY | O_CLOEXEC);
    std::vector<char> text;
    for (char chunk[65536];;) {
        // A failed open is turned into a failed read, so one branch reports both from errno.
        ssize_t n = list < 0 ? -1 : read(list, chunk, sizeof chunk);
        if (n < 0) {
            std::fprintf(stderr, "route_raw: cannot read %s: %s\n", argv[1], std::strerror(errno));
            return 1;
        }
        if (n == 0)
            break;
        text.insert(text.end(), chunk, chunk + n);
    }
    close(list);

    std::vector<uint8_t> requests;
    requests.reserve(text.size() / 12 * REQUEST + REQUEST);
    uint32_t seq = 0;
    for (const char *p = text.data(), *end = p + text.size(); p < end;) {
        uint32_t dst = 0;
        int bits = 0;
        const bool good = parse(p, end, &dst, &bits) && (p == end || *p == '\n');
        while (p < end && *p != '\n')
            ++p;
        ++p;
        if (!good)
            continue;
        // An offset is kept, not a pointer, since resize may move the buffer; the pointers below
        // are taken after it.
        const size_t at = requests.size();
        requests.resize(at + REQUEST);
        std::memset(&requests[at], 0, REQUEST);
        nlmsghdr *h = reinterpret_cast<nlmsghdr *>(&requests[at]);
        h->nlmsg_len = REQUEST;
        h->nlmsg_type = RTM_NEWROUTE;
        h->nlmsg_flags = NLM_F_REQUEST | NLM_F_CREATE;
        // Numbers run from 1, so after the loop seq is both the count of requests and the number
        // of the last one, which the answer loop waits for.
        h->nlmsg_seq = ++seq;
        rtmsg *r = static_cast<rtmsg *>(NLMSG_DATA(h));
        r->rtm_family = AF_INET;
        r->rtm_dst_len = static_cast<unsigned char>(bits);
        r->rtm_table = static_cast<unsigned char>(table);
        r->rtm_protocol = RTPROT_STATIC;
        r->rtm_scope = RT_SCOPE_UNIVERSE;
        r->rtm_type = RTN_UNICAST;
        uint8_t *attr = &requests[at] + NLMSG_SPACE(sizeof(rtmsg));
        attr = put_attr(attr, RTA_TABLE, static_cast<uint32_t>(table));
        attr = put_attr(attr, RTA_DST, dst);
        put_attr(attr, RTA_GATEWAY, gateway.s_addr);
    }
    // With no request there is no last one to flag below, and no answer would come to end the
    // wait.
    if (seq == 0) {
        std::printf("raw 0 routes 0 failed %lld ns\n", now_ns() - start);
        return 0;
    }
    reinterpret_cast<nlmsghdr *>(&requests[requests.size() - REQUEST])->nlmsg_flags |= NLM_F_ACK;

    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    const int on = 1, room = 1 << 20;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // NETLINK_CAP_ACK keeps the body of a failed request out of its error answer. Answers are read
    // only after the last write, so errors queue up until then; small answers and a larger receive
    // buffer make room for them.
    if (fd < 0 || setsockopt(fd, SOL_NETLINK, NETLINK_CAP_ACK, &on, sizeof on) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room) != 0) {
        std::fprintf(stderr, "route_raw: no netlink route socket: %s\n", std::strerror(errno));
        return 1;
    }
    // Rounded down to whole requests, so that no write splits one: 131072 / 52 gives 2520
    // requests, 131040 bytes. A list of 8,000 takes three such writes and one of 440 requests.
    const size_t per_write = WRITE_MAX / REQUEST * REQUEST;
    for (size_t at = 0; at < requests.size();) {
        const size_t n = requests.size() - at < per_write ? requests.size() - at : per_write;
        ssize_t sent = sendto(fd, &requests[at], n, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel);
        if (sent < 0 && errno == EINTR)
            continue;
        // A netlink send is one datagram, so a short count is treated as a failure and not
        // resumed.
        if (sent != static_cast<ssize_t>(n)) {
            std::fprintf(stderr, "route_raw: a write of %zu bytes failed: %s\n", n, std::strerror(errno));
            return 1;
        }
        at += n;
    }
    int failed = 0;
    for (bool done = false; !done;) {
        alignas(nlmsghdr) uint8_t answer[65536];
        pollfd p{fd, POLLIN, 0};
        // The 5 s apply to each wait, not to the whole load.
        if (poll(&p, 1, 5000) <= 0) {
            std::fprintf(stderr, "route_raw: no acknowledgement within 5 s\n");
            return 1;
        }
        ssize_t n = recv(fd, answer, sizeof answer, 0);
        // This includes ENOBUFS, which the kernel reports when the receive buffer overflowed; the
        // count of failures would then be incomplete.
        if (n < 0) {
            std::fprintf(stderr, "route_raw: answers lost: %s\n", std::strerror(errno));
            return 1;
        }
        for (size_t at = 0; at + sizeof(nlmsghdr) <= static_cast<size_t>(n);) {
            const nlmsghdr *h = reinterpret_cast<const nlmsghdr *>(answer + at);
            // A length below the header's, such as 0, would keep the walk from advancing; one
            // beyond the received bytes would lead it past them.
            if (h->nlmsg_len < sizeof(nlmsghdr) || h->nlmsg_len > static_cast<size_t>(n) - at)
                break;
            if (h->nlmsg_type == NLMSG_ERROR && h->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
                const nlmsgerr *e = static_cast<const nlmsgerr *>(NLMSG_DATA(h));
                // An acknowledgement is an NLMSG_ERROR with error 0, so only real errors are
                // counted. The last request ends the wait by its number whether it succeeded or
                // failed.
                failed += e->error != 0;
                done = done || e->msg.nlmsg_seq == seq;
            }
            at += NLMSG_ALIGN(h->nlmsg_len);
        }
    }
    const long long elapsed = now_ns() - start;
    close(fd);
    // Refused routes do not change the exit status; the caller has to read the failed count, as
    // route_bench does.
    std::printf("raw %u routes %d failed %lld ns\n", seq, failed, elapsed);
    return 0;
}
