#include "neigh.h"

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <string.h>
#include <sys/socket.h>

#include "rtnl.h"

namespace tavrin_linux {

int neigh_parse(const void *message, size_t size, neigh_info *out)
{
    memset(out, 0, sizeof *out);
    if (size < NLMSG_HDRLEN)
        return -1;
    // The message may sit at any address of a fuzzer's input: copy it to
    // an aligned buffer first.
    alignas(nlmsghdr) char copy[512];
    nlmsghdr header;
    memcpy(&header, message, sizeof header);
    if (header.nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg)) || header.nlmsg_len > size || header.nlmsg_len > sizeof copy)
        return -1;
    if (header.nlmsg_type != RTM_NEWNEIGH && header.nlmsg_type != RTM_DELNEIGH)
        return -1;
    memcpy(copy, message, header.nlmsg_len);
    const nlmsghdr *m = reinterpret_cast<const nlmsghdr *>(copy);
    const ndmsg *nd = static_cast<const ndmsg *>(NLMSG_DATA(m));
    if (nd->ndm_family != AF_INET)
        return -1;
    const rtattr *at[NDA_MAX + 1];
    if (!rtnl_attributes(m, sizeof(ndmsg), at, NDA_MAX + 1))
        return -1;
    out->type = m->nlmsg_type;
    out->family = nd->ndm_family;
    out->ifindex = nd->ndm_ifindex;
    out->state = nd->ndm_state;
    out->flags = nd->ndm_flags;
    if (at[NDA_DST] && rta_payload_size(at[NDA_DST]) == 4) {
        memcpy(&out->ip, rta_payload(at[NDA_DST]), 4);
        out->has_ip = out->ip != 0;
    }
    if (at[NDA_LLADDR] && rta_payload_size(at[NDA_LLADDR]) == 6) {
        memcpy(out->mac, rta_payload(at[NDA_LLADDR]), 6);
        static const uint8_t none[6] = {};
        out->has_mac = memcmp(out->mac, none, 6) != 0;
    }
    return 0;
}

bool neigh_alive(const neigh_info &n, int bridge)
{
    const uint16_t usable = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;
    return n.type == RTM_NEWNEIGH && n.family == AF_INET && n.ifindex == bridge && n.has_ip && n.has_mac &&
           (n.state & usable) != 0 && (n.state & (NUD_NOARP | NUD_FAILED | NUD_INCOMPLETE)) == 0;
}

void neigh_host_entry(const neigh_info &n, const char *name, lan_host_entry *entry)
{
    memset(entry, 0, sizeof *entry);
    entry->ip = n.ip;
    memcpy(entry->mac, n.mac, sizeof entry->mac);
    if (name)
        memcpy(entry->name, name, sizeof entry->name);
    entry->state_bits = HOST_STATE_ACTIVE;
}

} // namespace tavrin_linux
