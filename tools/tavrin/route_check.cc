#include "route_check.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tool {
namespace {

struct route_key {
    uint32_t dst; // network order
    int prefix;
    uint32_t gw;
};

bool key_of(const static_route_rec &rec, route_key *key)
{
    in_addr dst{}, mask{}, gw{};
    if (inet_pton(AF_INET, rec.dst, &dst) != 1 || inet_pton(AF_INET, rec.mask, &mask) != 1 ||
        inet_pton(AF_INET, rec.gw, &gw) != 1)
        return false;
    key->dst = dst.s_addr;
    key->prefix = __builtin_popcount(mask.s_addr);
    key->gw = gw.s_addr;
    return true;
}

// The errno of the kernel's error message; EPROTO for a value that is none.
int error_of(const nlmsgerr &e) { return e.error < 0 && e.error > -4096 ? -e.error : EPROTO; }

struct request {
    nlmsghdr header;
    rtmsg route;
    char attributes[64];
};

void add_attribute(request &r, unsigned short type, const void *data, size_t size)
{
    auto *a = reinterpret_cast<rtattr *>(reinterpret_cast<char *>(&r) + NLMSG_ALIGN(r.header.nlmsg_len));
    a->rta_type = type;
    a->rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
    std::memcpy(RTA_DATA(a), data, size);
    r.header.nlmsg_len = NLMSG_ALIGN(r.header.nlmsg_len) + RTA_ALIGN(a->rta_len);
}

// One netlink route socket, closed on the way out.
struct route_socket {
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    ~route_socket()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Whether a dump of table 40 holds the route: 1 yes, 0 no, -1 the dump
// failed (errno set).
int dumped(int fd, const static_route_rec &rec)
{
    request r{};
    r.header.nlmsg_len = NLMSG_LENGTH(sizeof r.route);
    r.header.nlmsg_type = RTM_GETROUTE;
    r.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    r.header.nlmsg_seq = 1;
    r.route.rtm_family = AF_INET;
    if (send(fd, &r, r.header.nlmsg_len, 0) < 0)
        return -1;
    bool found = false;
    for (;;) {
        alignas(nlmsghdr) unsigned char buffer[16384];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0)
            return -1;
        const int part = route_dump_part(buffer, static_cast<size_t>(n), rec, &found);
        if (part == ROUTE_DUMP_FAILED)
            return -1;
        if (part == ROUTE_DUMP_DONE)
            return found ? 1 : 0;
    }
}

// The kernel's answer to the facility's request, made again: 0 or an errno.
int install_answer(int fd, const route_key &key)
{
    request r{};
    r.header.nlmsg_len = NLMSG_LENGTH(sizeof r.route);
    r.header.nlmsg_type = RTM_NEWROUTE;
    r.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL;
    r.header.nlmsg_seq = 2;
    r.route.rtm_family = AF_INET;
    r.route.rtm_dst_len = static_cast<unsigned char>(key.prefix);
    r.route.rtm_table = RT_TABLE_UNSPEC;
    r.route.rtm_protocol = RTPROT_BOOT;
    r.route.rtm_scope = RT_SCOPE_UNIVERSE;
    r.route.rtm_type = RTN_UNICAST;
    const uint32_t table = STATIC_ROUTE_TABLE;
    add_attribute(r, RTA_TABLE, &table, sizeof table);
    add_attribute(r, RTA_DST, &key.dst, sizeof key.dst);
    add_attribute(r, RTA_GATEWAY, &key.gw, sizeof key.gw);
    if (send(fd, &r, r.header.nlmsg_len, 0) < 0)
        return errno;
    alignas(nlmsghdr) char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0)
        return errno;
    auto *h = reinterpret_cast<nlmsghdr *>(buffer);
    if (static_cast<size_t>(n) < sizeof *h || h->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)) ||
        h->nlmsg_len > static_cast<size_t>(n) || h->nlmsg_type != NLMSG_ERROR)
        return EPROTO;
    nlmsgerr e{};
    std::memcpy(&e, NLMSG_DATA(h), sizeof e);
    return e.error == 0 ? 0 : error_of(e);
}

} // namespace

int route_dump_part(const unsigned char *data, size_t size, const static_route_rec &rec, bool *found)
{
    route_key key{};
    if (!key_of(rec, &key))
        return ROUTE_DUMP_FAILED;
    // Signed: NLMSG_NEXT takes a message's aligned length off, which may
    // pass the datagram's end; NLMSG_OK then stops at a negative count. The
    // macros compare the header's unsigned length with it.
    int left = size > 65536 ? 65536 : static_cast<int>(size);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
    for (auto *h = reinterpret_cast<const nlmsghdr *>(data); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
        if (h->nlmsg_type == NLMSG_DONE)
            return ROUTE_DUMP_DONE;
        if (h->nlmsg_type == NLMSG_ERROR) {
            if (h->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
                return ROUTE_DUMP_FAILED;
            nlmsgerr e{};
            std::memcpy(&e, NLMSG_DATA(h), sizeof e);
            errno = error_of(e);
            return ROUTE_DUMP_FAILED;
        }
        if (h->nlmsg_type != RTM_NEWROUTE || h->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
            continue;
        const auto *m = static_cast<const rtmsg *>(NLMSG_DATA(h));
        uint32_t table = m->rtm_table, dst = 0, gw = 0;
        int attributes = static_cast<int>(RTM_PAYLOAD(h));
        for (auto *a = RTM_RTA(m); RTA_OK(a, attributes); a = RTA_NEXT(a, attributes)) {
            uint32_t *into = a->rta_type == RTA_TABLE     ? &table
                             : a->rta_type == RTA_DST     ? &dst
                             : a->rta_type == RTA_GATEWAY ? &gw
                                                          : nullptr;
            if (into && RTA_PAYLOAD(a) >= sizeof *into)
                std::memcpy(into, RTA_DATA(a), sizeof *into);
        }
        if (table == STATIC_ROUTE_TABLE && m->rtm_dst_len == key.prefix && dst == key.dst && gw == key.gw)
            *found = true;
    }
#pragma GCC diagnostic pop
    return ROUTE_DUMP_MORE;
}

std::string route_problem(const static_route_rec &rec)
{
    route_key key{};
    if (!key_of(rec, &key))
        return "not a route of dotted addresses";
    route_socket s;
    if (s.fd < 0)
        return std::string("table 40 cannot be read: ") + std::strerror(errno);
    const int there = dumped(s.fd, rec);
    if (there == 1)
        return "";
    if (there < 0)
        return std::string("table 40 cannot be read: ") + std::strerror(errno);
    const int answer = install_answer(s.fd, key);
    if (answer == 0)
        return "not installed by the facility (a second request, the check's own, installed it)";
    return std::string("not installed: the kernel answers \"") + std::strerror(answer) + "\"";
}

} // namespace tool
