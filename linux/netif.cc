// The uplinks and interface records from the kernel by rtnetlink: an
// interface's first IPv4 address and mask, its hardware address, and the
// gateway of the default route through it. Which interface is "WAN1",
// "WISP" or number 1 is the configuration file's.
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>
#include <string.h>
#include <sys/socket.h>

#include "linux_config.h"
#include "rtnl.h"
#include "tavrin_netif.h"
#include "tavrin_wan.h"
#include "text_fields.h"

namespace tavrin_linux {
namespace {

struct address_query {
    int index;
    bool found;
    uint32_t address;
    uint8_t prefix;
};

int take_address(const nlmsghdr *m, void *context)
{
    address_query *q = static_cast<address_query *>(context);
    if (m->nlmsg_type != RTM_NEWADDR || q->found)
        return 0;
    const ifaddrmsg *a = static_cast<const ifaddrmsg *>(NLMSG_DATA(m));
    const rtattr *at[IFA_MAX + 1];
    if (a->ifa_family != AF_INET || static_cast<int>(a->ifa_index) != q->index ||
        !rtnl_attributes(m, sizeof(ifaddrmsg), at, IFA_MAX + 1))
        return 0;
    const rtattr *local = at[IFA_LOCAL] ? at[IFA_LOCAL] : at[IFA_ADDRESS];
    if (!local || rta_payload_size(local) != 4 || a->ifa_prefixlen > 32)
        return 0;
    memcpy(&q->address, rta_payload(local), 4);
    q->prefix = a->ifa_prefixlen;
    q->found = true;
    return 1;
}

struct route_query {
    int index;
    uint32_t gateway;
};

int take_route(const nlmsghdr *m, void *context)
{
    route_query *q = static_cast<route_query *>(context);
    if (m->nlmsg_type != RTM_NEWROUTE || q->gateway)
        return 0;
    const rtmsg *r = static_cast<const rtmsg *>(NLMSG_DATA(m));
    const rtattr *at[RTA_MAX + 1];
    if (r->rtm_family != AF_INET || r->rtm_dst_len != 0 || r->rtm_table != RT_TABLE_MAIN ||
        !rtnl_attributes(m, sizeof(rtmsg), at, RTA_MAX + 1) || !at[RTA_OIF] || !at[RTA_GATEWAY] ||
        rta_payload_size(at[RTA_OIF]) != 4 || rta_payload_size(at[RTA_GATEWAY]) != 4)
        return 0;
    int oif = 0;
    memcpy(&oif, rta_payload(at[RTA_OIF]), 4);
    if (oif == q->index)
        memcpy(&q->gateway, rta_payload(at[RTA_GATEWAY]), 4);
    return 0;
}

struct link_query {
    int index;
    bool found;
    uint8_t mac[6];
};

int take_link(const nlmsghdr *m, void *context)
{
    link_query *q = static_cast<link_query *>(context);
    if (m->nlmsg_type != RTM_NEWLINK)
        return 0;
    const ifinfomsg *l = static_cast<const ifinfomsg *>(NLMSG_DATA(m));
    const rtattr *at[IFLA_MAX + 1];
    if (l->ifi_index != q->index || !rtnl_attributes(m, sizeof(ifinfomsg), at, IFLA_MAX + 1))
        return 0;
    q->found = true;
    if (at[IFLA_ADDRESS] && rta_payload_size(at[IFLA_ADDRESS]) == 6)
        memcpy(q->mac, rta_payload(at[IFLA_ADDRESS]), 6);
    return 1;
}

uint32_t gateway_of(int index)
{
    route_query q{index, 0};
    rtnl_dump(RTM_GETROUTE, AF_INET, sizeof(rtmsg), take_route, &q);
    return q.gateway;
}

uint32_t mask_of(uint8_t prefix)
{
    const uint32_t host = prefix == 0 ? 0 : 0xffffffffu << (32 - prefix);
    const uint8_t b[4] = {static_cast<uint8_t>(host >> 24), static_cast<uint8_t>(host >> 16),
                          static_cast<uint8_t>(host >> 8), static_cast<uint8_t>(host)};
    uint32_t out;
    memcpy(&out, b, 4);
    return out;
}

// The record handed out: one per thread, valid until that thread's next call.
__thread qv_if handed_out;

qv_if *record_of(const char *ifname)
{
    memset(&handed_out, 0, sizeof handed_out);
    int index = 0;
    if (!ifname || !ifname[0] || strlen(ifname) >= CONFIG_IFNAME_SIZE || rtnl_link_index(ifname, &index) != 0)
        return nullptr;
    link_query l{index, false, {}};
    if (rtnl_dump(RTM_GETLINK, AF_UNSPEC, sizeof(ifinfomsg), take_link, &l) != 0 || !l.found)
        return nullptr;
    memcpy(handed_out.mac, l.mac, sizeof handed_out.mac);
    handed_out.gateway = gateway_of(index);
    return &handed_out;
}

} // namespace
} // namespace tavrin_linux

using namespace tavrin_linux;

extern "C" int get_wan_config(wan_config *wan)
{
    const linux_config *c = config();
    if (!wan || wan->unit != WAN_CONFIG_WAN1 || !c)
        return -1;
    wan->mode = static_cast<uint32_t>(c->wan_mode);
    return 0;
}

extern "C" int get_ifip_by_uiname(const char *ui_name, ifip_info *info)
{
    const linux_config *c = config();
    if (!ui_name || !info || !c)
        return -1;
    const char *ifname = nullptr;
    for (uint32_t i = 0; i < c->uplink_count; ++i)
        if (strcmp(c->uplinks[i].ui_name, ui_name) == 0)
            ifname = c->uplinks[i].ifname;
    address_query q{0, false, 0, 0};
    if (!ifname || rtnl_link_index(ifname, &q.index) != 0)
        return -2;
    if (rtnl_dump(RTM_GETADDR, AF_INET, sizeof(ifaddrmsg), take_address, &q) != 0 || !q.found)
        return -2;
    ipv4_text(q.address, info->addr);
    info->mask = mask_of(q.prefix);
    info->gateway = gateway_of(q.index);
    return 0;
}

extern "C" qv_if *qv_get_if(int number)
{
    const linux_config *c = config();
    if (!c)
        return nullptr;
    for (uint32_t i = 0; i < c->interface_count; ++i)
        if (c->interfaces[i].number == number)
            return record_of(c->interfaces[i].ifname);
    return nullptr;
}

extern "C" qv_if *qv_ifname2if(const char *name) { return record_of(name); }
