// The domestic list: one network per line ("1.2.3.0/24"), each routed through
// the gateway of a named interface into table 40. The routes of a load go to
// the kernel many requests at a time; each keeps its own result, its event
// and its message, in the order of the list.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <arpa/inet.h>

#include "igd_libnl.h"
#include "route_build.h"
#include "static_route.h"
#include "tavrin_console.h"
#include "tavrin_netif.h"
#include "tavrin_util.h"

int route_nl_tried = 0;

namespace {

constexpr size_t PART_MAX = 64; // address and mask-bit parts, with their NUL

// Routes of the load sent but not yet acknowledged, and their events.
struct pending_load {
    uint32_t payloads[IGD_ROUTE_BATCH_MAX][3];
    int results[IGD_ROUTE_BATCH_MAX];
};

pending_load g_pending;

void collect_pending()
{
    int n = igd_route_batch_collect(route_nl_handle, g_pending.results, IGD_ROUTE_BATCH_MAX);
    for (int i = 0; i < n; ++i)
        if (g_pending.results[i] == 0)
            msg_send_once(STATIC_ROUTE_EVENT_ADD, g_pending.payloads[i], sizeof g_pending.payloads[i]);
}

// static_route_add of one list route, its acknowledgement collected later.
void install_later(const static_route_rec &rec)
{
    uint32_t payload[3];
    if (static_route_rec_read(&rec, &payload[0], &payload[1], &payload[2]) != 0)
        return;
    rtnl_route *route = route_build(payload[0], payload[1], payload[2]);
    if (!route)
        return;
    if (igd_route_batch_pending() == IGD_ROUTE_BATCH_MAX)
        collect_pending();
    int index = igd_route_batch_queue(route_nl_handle, route);
    if (index >= 0)
        memcpy(g_pending.payloads[index], payload, sizeof payload);
    else if (igd_route_add(route_nl_handle, route, 0) == 0) // not batchable: one request
        msg_send_once(STATIC_ROUTE_EVENT_ADD, payload, sizeof payload);
    igd_route_put(route);
}

// strtol's reading of the mask-bit text, refusing a text with no digit.
bool read_bits(const char *text, long *bits)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    errno = 0;
    *bits = strtol(text, nullptr, 10);
    return errno == 0;
}

// Reads one line of at most DOMESTIC_LINE_MAX characters into `line`
// (without its newline). False at the end of the file; *too_long when the
// line was longer, in which case all of it was read.
bool next_line(FILE *file, char *line, size_t size, bool *too_long)
{
    *too_long = false;
    if (!fgets(line, static_cast<int>(size), file))
        return false;
    char *newline = strchr(line, '\n');
    if (newline) {
        *newline = '\0';
        return true;
    }
    int c = getc(file);
    if (c == EOF || c == '\n')
        return true;
    *too_long = true;
    while (c != EOF && c != '\n')
        c = getc(file);
    return true;
}

} // namespace

extern "C" int mask_bits_to_str(int bits, char *out)
{
    if (!out || bits < 0 || bits > 32)
        return -1;
    // No shift by 32: the count picks whole bytes and one partial byte.
    static const char *const byte_text[9] = {"0", "128", "192", "224", "240", "248", "252", "254", "255"};
    for (int part = 0; part < 4; ++part) {
        const int left = bits - 8 * part;
        const char *text = byte_text[left >= 8 ? 8 : (left <= 0 ? 0 : left)];
        const size_t n = strlen(text);
        memcpy(out, text, n);
        out += n;
        *out++ = part < 3 ? '.' : '\0';
    }
    return 0;
}

extern "C" int domestic_line_parse(const char *line, char *addr, char *bits, char *mask)
{
    if (!line || !addr || !bits || !mask)
        return -1;
    addr[0] = bits[0] = mask[0] = '\0';
    const char *slash = strchr(line, '/');
    if (slash) {
        size_t a = static_cast<size_t>(slash - line), b = strlen(slash + 1);
        if (a >= PART_MAX || b >= PART_MAX) {
            snprintf(addr, PART_MAX, "%.*s", static_cast<int>(PART_MAX - 1), line);
            return 1; // a part this long cannot be valid
        }
        memcpy(addr, line, a);
        addr[a] = '\0';
        memcpy(bits, slash + 1, b + 1);
    }
    if (ip_check_valid(addr) != 0)
        return 1;
    long n = -1;
    if (!read_bits(bits, &n) || n < 0 || n > 32 || mask_bits_to_str(static_cast<int>(n), mask) != 0)
        return 2;
    return 0;
}

extern "C" int static_route_table_add(const char *ifname)
{
    if (!ifname)
        return -1;
    if (!route_nl_tried) {
        route_nl_tried = 1;
        igd_libnl_init();
    }
    if (!route_nl_handle)
        return -1; // every install would fail: not a load
    const qv_if *ifc = qv_ifname2if(ifname);
    if (!ifc) {
        console_printf("ROUTE_DEBUG:[%s:%d] get ifc[%s] config fail\n", __func__, __LINE__, ifname);
        return -1;
    }
    if (ifc->gateway == 0) {
        console_printf("ROUTE_DEBUG:[%s:%d] ifc[%s]'s gw is null!\n", __func__, __LINE__, ifname);
        return -1;
    }
    char gw[INET_ADDRSTRLEN] = {};
    const uint32_t gateway = ifc->gateway;
    inet_ntop(AF_INET, &gateway, gw, sizeof gw);
    FILE *file = fopen(DOMESTIC_LIST_PATH, "re");
    if (!file) {
        console_printf("ROUTE_DEBUG:[%s:%d] open %s failed: %s\n", __func__, __LINE__, DOMESTIC_LIST_PATH, strerror(errno));
        return -1;
    }
    char line[DOMESTIC_LINE_MAX + 2];
    char addr[PART_MAX], bits[PART_MAX], mask[PART_MAX];
    int count = 0;
    bool too_long = false;
    while (next_line(file, line, DOMESTIC_LINE_MAX + 1, &too_long)) {
        // A line longer than a read is skipped whole, named by its start:
        // its tail is no line of its own.
        int parsed = too_long ? 1 : domestic_line_parse(line, addr, bits, mask);
        if (too_long)
            snprintf(addr, sizeof addr, "%.*s", static_cast<int>(sizeof addr - 1), line);
        if (parsed != 0) {
            collect_pending(); // earlier lines' messages come first
            if (parsed == 1)
                console_printf("ROUTE_DEBUG:[%s:%d] ip:%s error!\n", __func__, __LINE__, addr);
            else
                console_printf("ROUTE_DEBUG:[%s:%d] mask_bits:%s error!\n", __func__, __LINE__, bits);
            continue;
        }
        static_route_rec rec;
        memset(&rec, 0, sizeof rec);
        rec.used = 1;
        strcpy(rec.type, "NET");
        // Checked dotted quads: at most 15 characters each.
        memcpy(rec.dst, addr, strnlen(addr, sizeof rec.dst - 1));
        memcpy(rec.mask, mask, strnlen(mask, sizeof rec.mask - 1));
        memcpy(rec.gw, gw, strnlen(gw, sizeof rec.gw - 1));
        install_later(rec);
        ++count; // whatever the kernel answers
    }
    collect_pending();
    fclose(file);
    console_printf("ROUTE_DEBUG:[%s:%d] vpn static route add num=%d\n", __func__, __LINE__, count);
    return 0;
}
