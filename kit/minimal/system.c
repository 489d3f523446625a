/* The router as the kernel shows it: the LAN hosts are the complete
 * entries of the neighbour table (/proc/net/arp), the interfaces and
 * uplinks the kernel's, the device's texts the kernel's release and
 * machine. */
#include <net/if.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <netinet/in.h>

#include "minimal.h"
#include "tavrin_device.h"
#include "tavrin_lan.h"
#include "tavrin_netif.h"
#include "tavrin_wan.h"

#define FAILURE (-1)
#define ARP_COMPLETE 0x2 /* ATF_COM: the entry has a hardware address */

/* The interfaces of the uplinks as the web administration names them. */
static const struct {
    const char *ui_name;
    const char *ifname;
} UPLINKS[] = {{"WAN1", "eth0"}, {"WISP", "wlan0"}};

/* The address bytes a.b.c.d as the platform holds them (network order). */
static uint32_t address_word(unsigned a, unsigned b, unsigned c, unsigned d)
{
    const uint8_t bytes[4] = {(uint8_t)a, (uint8_t)b, (uint8_t)c, (uint8_t)d};
    uint32_t word;
    memcpy(&word, bytes, sizeof word);
    return word;
}

int minimal_arp_entry(const char *line, lan_host_entry *entry)
{
    unsigned a, b, c, d, type, flags, m[6];
    if (sscanf(line, "%u.%u.%u.%u 0x%x 0x%x %x:%x:%x:%x:%x:%x", &a, &b, &c, &d, &type, &flags, &m[0], &m[1], &m[2],
               &m[3], &m[4], &m[5]) != 12 ||
        !(flags & ARP_COMPLETE) || a > 255 || b > 255 || c > 255 || d > 255)
        return 0;
    for (int i = 0; i < 6; ++i)
        if (m[i] > 255)
            return 0;
    memset(entry, 0, sizeof *entry);
    entry->ip = address_word(a, b, c, d);
    for (int i = 0; i < 6; ++i)
        entry->mac[i] = (uint8_t)m[i];
    return 1;
}

MINIMAL_API int dump_host_alive(void *area)
{
    if (!area)
        return FAILURE;
    FILE *f = fopen("/proc/net/arp", "r");
    if (!f)
        return FAILURE;
    lan_host_entry *entries = area;
    char line[256];
    int n = 0;
    if (!fgets(line, sizeof line, f)) { /* the heading */
        fclose(f);
        return 0;
    }
    while (n < LAN_HOST_MAX && fgets(line, sizeof line, f))
        n += minimal_arp_entry(line, &entries[n]);
    fclose(f);
    return n;
}

static int device_text(char *buffer, int size, int model)
{
    struct utsname u;
    if (!buffer || size <= 0 || uname(&u) != 0)
        return FAILURE;
    snprintf(buffer, (size_t)size, "%s", model ? u.machine : u.release);
    return 0;
}

MINIMAL_API int get_device_version(char *buffer, int size) { return device_text(buffer, size, 0); }

MINIMAL_API int get_update_model(char *buffer, int size) { return device_text(buffer, size, 1); }

MINIMAL_API int get_wan_config(wan_config *config)
{
    /* One uplink port, wired. */
    if (!config || config->unit != WAN_CONFIG_WAN1)
        return FAILURE;
    config->mode = WAN_MODE_WIRED;
    return 0;
}

/* An interface request for `name` on a datagram socket: the socket, or -1. */
static int interface_request(const char *name, struct ifreq *request)
{
    if (strlen(name) >= sizeof request->ifr_name)
        return -1;
    memset(request, 0, sizeof *request);
    memcpy(request->ifr_name, name, strlen(name));
    return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

/* The IPv4 word of an ioctl's answer. */
static uint32_t answer_word(const struct ifreq *request)
{
    struct sockaddr_in in;
    memcpy(&in, &request->ifr_addr, sizeof in);
    return in.sin_addr.s_addr;
}

int minimal_route_gateway(const char *line, const char *ifname, uint32_t *gateway)
{
    char name[IFNAMSIZ + 1];
    unsigned destination, through;
    if (sscanf(line, "%16s %x %x", name, &destination, &through) != 3 || destination != 0 ||
        strcmp(name, ifname) != 0)
        return 0;
    *gateway = through;
    return 1;
}

/* The default route's gateway through `ifname` (/proc/net/route), 0 when none. */
static uint32_t gateway_of(const char *ifname)
{
    FILE *f = fopen("/proc/net/route", "r");
    if (!f)
        return 0;
    char line[256];
    uint32_t gateway = 0;
    while (fgets(line, sizeof line, f) && !minimal_route_gateway(line, ifname, &gateway)) {
    }
    fclose(f);
    return gateway;
}

MINIMAL_API int get_ifip_by_uiname(const char *ui_name, ifip_info *info)
{
    if (!ui_name || !info)
        return FAILURE;
    for (size_t i = 0; i < sizeof UPLINKS / sizeof UPLINKS[0]; ++i) {
        if (strcmp(ui_name, UPLINKS[i].ui_name) != 0)
            continue;
        struct ifreq request;
        int fd = interface_request(UPLINKS[i].ifname, &request);
        if (fd < 0)
            return FAILURE;
        int have = ioctl(fd, SIOCGIFADDR, &request) == 0;
        const uint32_t addr = have ? answer_word(&request) : 0;
        have = have && ioctl(fd, SIOCGIFNETMASK, &request) == 0;
        close(fd);
        if (!have)
            return FAILURE; /* no address on that uplink */
        const uint8_t *b = (const uint8_t *)&addr;
        snprintf(info->addr, sizeof info->addr, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
        info->mask = answer_word(&request);
        info->gateway = gateway_of(UPLINKS[i].ifname);
        return 0;
    }
    return FAILURE;
}

MINIMAL_API qv_if *qv_get_if(int number)
{
    static qv_if record;
    char name[IF_NAMESIZE];
    if (number <= 0 || !if_indextoname((unsigned)number, name))
        return NULL;
    struct ifreq request;
    int fd = interface_request(name, &request);
    if (fd < 0)
        return NULL;
    const int have = ioctl(fd, SIOCGIFHWADDR, &request) == 0;
    close(fd);
    if (!have)
        return NULL;
    memset(&record, 0, sizeof record);
    memcpy(record.mac, request.ifr_hwaddr.sa_data, sizeof record.mac);
    return &record;
}
