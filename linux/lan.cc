// The LAN hosts: the kernel's neighbour table on the LAN bridge (an IPv4
// neighbour with a hardware address that the kernel can send to is a host
// alive), named from the DHCP server's lease file.
#include <linux/rtnetlink.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include "leases.h"
#include "linux_config.h"
#include "neigh.h"
#include "rtnl.h"
#include "tavrin_lan.h"
#include "tavrin_wireless.h"

namespace tavrin_linux {
namespace {

struct host_dump {
    int bridge;
    uint32_t only_ip; // 0 = every host
    lan_host_entry *area;
    int count;
};

int take_neighbour(const nlmsghdr *m, void *context)
{
    host_dump *d = static_cast<host_dump *>(context);
    neigh_info n;
    if (neigh_parse(m, m->nlmsg_len, &n) != 0 || !neigh_alive(n, d->bridge))
        return 0;
    if (d->only_ip && n.ip != d->only_ip)
        return 0;
    if (d->count >= static_cast<int>(LAN_HOST_MAX))
        return 1; // the area is full: the rest are not reported
    neigh_host_entry(n, nullptr, &d->area[d->count++]);
    return d->only_ip ? 1 : 0;
}

// Names the entries from the lease file; a missing file names none.
void name_hosts(const linux_config &c, lan_host_entry *entries, int count)
{
    char *bytes = nullptr;
    const long size = lease_file_read(c.dhcp_leases, &bytes);
    if (size < 0)
        return;
    for (int i = 0; i < count; ++i) {
        lease l;
        if (lease_find(bytes, static_cast<size_t>(size), c.lease_format, entries[i].mac, &l) == 1)
            memcpy(entries[i].name, l.name, sizeof entries[i].name);
    }
    free(bytes);
}

int dump_hosts(uint32_t only_ip, lan_host_entry *area)
{
    const linux_config *c = config();
    if (!c)
        return -1;
    host_dump d{0, only_ip, area, 0};
    if (rtnl_link_index(c->lan_bridge, &d.bridge) != 0)
        return -1;
    if (rtnl_dump(RTM_GETNEIGH, AF_INET, sizeof(ndmsg), take_neighbour, &d) != 0)
        return -1;
    name_hosts(*c, area, d.count);
    return d.count;
}

} // namespace
} // namespace tavrin_linux

extern "C" int dump_host_alive(void *area)
{
    if (!area)
        return -1;
    return tavrin_linux::dump_hosts(0, static_cast<lan_host_entry *>(area));
}

extern "C" int dump_host_info(uint32_t ip, lan_host_entry *entry)
{
    if (!entry || ip == 0)
        return -1;
    lan_host_entry found;
    memset(&found, 0, sizeof found);
    if (tavrin_linux::dump_hosts(ip, &found) != 1)
        return -1;
    *entry = found;
    return 0;
}

extern "C" int zel_hostname_action(host_name_query *query)
{
    using namespace tavrin_linux;
    const linux_config *c = config();
    if (!query || query->action != HOST_NAME_ACTION_BY_MAC || !c)
        return -1;
    char *bytes = nullptr;
    const long size = lease_file_read(c->dhcp_leases, &bytes);
    if (size < 0)
        return -1;
    lease l;
    const int found = lease_find(bytes, static_cast<size_t>(size), c->lease_format, query->mac, &l);
    free(bytes);
    if (found != 1)
        return -1;
    memcpy(query->name, l.name, sizeof query->name);
    return 0;
}
