/*
 * Lays out a neighbour message in a byte vector: room for the header, the ndmsg, then an attribute
 * for each address that is not empty. The header is copied in last, as its length is known only
 * then.
 */
#include "neigh_message.h"

#include <arpa/inet.h>

#include <cstring>

namespace linux_test {
namespace {

void add_attr(std::vector<uint8_t> &m, uint16_t type, const void *data, size_t size)
{
    rtattr a{};
    // The length leaves out the padding that RTA_SPACE adds: a 6-byte hardware address gives 10
    // but takes up 12 bytes.
    a.rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
    a.rta_type = type;
    const size_t at = m.size();
    m.resize(at + RTA_SPACE(size));
    std::memcpy(&m[at], &a, sizeof a);
    std::memcpy(&m[at + RTA_LENGTH(0)], data, size);
}

} // namespace

std::vector<uint8_t> neigh_message(const neigh_fields &f)
{
    std::vector<uint8_t> m(NLMSG_SPACE(sizeof(ndmsg)));
    ndmsg nd{};
    nd.ndm_family = f.family;
    nd.ndm_ifindex = f.ifindex;
    nd.ndm_state = f.state;
    std::memcpy(&m[NLMSG_HDRLEN], &nd, sizeof nd);
    if (!f.ip.empty()) {
        in_addr a{};
        inet_pton(AF_INET, f.ip.c_str(), &a);
        add_attr(m, NDA_DST, &a, 4);
    }
    if (!f.mac.empty())
        add_attr(m, NDA_LLADDR, f.mac.data(), f.mac.size());
    nlmsghdr h{};
    h.nlmsg_len = static_cast<uint32_t>(m.size());
    h.nlmsg_type = f.type;
    std::memcpy(&m[0], &h, sizeof h);
    return m;
}

} // namespace linux_test
