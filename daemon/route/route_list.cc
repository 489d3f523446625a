// The domestic list: one network per line ("1.2.3.0/24"), each routed through
// the gateway of a named interface into table 40. A line is read once into
// the addresses of its route and of its event; the routes of a load go to the
// kernel many requests at a time, and each keeps its own result, its event
// and its message, in the order of the list.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <arpa/inet.h>

#include "igd_libnl.h"
#include "route_list_file.h"
#include "static_route.h"
#include "tavrin_console.h"
#include "tavrin_netif.h"
#include "tavrin_util.h"

int route_nl_tried = 0;

namespace {

constexpr size_t PART_MAX = sizeof(domestic_line::addr); // each part with its NUL

// The event payloads of the routes sent but not yet acknowledged.
uint32_t g_payloads[IGD_ROUTE_BATCH_MAX][3];
int g_results[IGD_ROUTE_BATCH_MAX];
list_file g_list;
domestic_line g_line;

void collect_pending()
{
    const int n = igd_route_batch_collect(route_nl_handle, g_results, IGD_ROUTE_BATCH_MAX);
    for (int i = 0; i < n; ++i)
        if (g_results[i] == 0)
            msg_send_once(STATIC_ROUTE_EVENT_ADD, g_payloads[i], sizeof g_payloads[i]);
}

// static_route_add of one list route, its acknowledgement collected later:
// the route is the network under the mask, the event the line's address.
void install_later(uint32_t dst, int bits, uint32_t gw)
{
    const uint32_t mask = bits == 0 ? 0 : htonl(~0u << (32 - bits));
    if (igd_route_batch_room(route_nl_handle) == 0)
        collect_pending();
    const int index = igd_route_batch_add(route_nl_handle, dst & mask, bits, gw, STATIC_ROUTE_TABLE);
    if (index < 0) {
        console_printf("ROUTE_DEBUG:[%s:%d] route add failed\n", "igd_route_add", __LINE__);
        return;
    }
    g_payloads[index][0] = dst;
    g_payloads[index][1] = mask;
    g_payloads[index][2] = gw;
}

// strtol's reading of the mask-bit text (leading blanks, one sign, digits up
// to the first other character), refusing a text with no digit.
bool read_bits(const char *text, long *bits)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (n <= 1000) // past any count of bits: only "too large" matters
            n = n * 10 + (*p - '0');
    *bits = negative ? -n : n;
    return true;
}

// Copies at most PART_MAX - 1 bytes of a part, with its NUL.
void copy_part(char *to, const char *from, size_t n)
{
    if (n > PART_MAX - 1)
        n = PART_MAX - 1;
    memcpy(to, from, n);
    to[n] = '\0';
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

extern "C" int domestic_line_parse(const char *line, size_t length, domestic_line *out)
{
    if ((!line && length > 0) || !out)
        return -1;
    out->addr[0] = out->bits[0] = '\0';
    out->dst = 0;
    out->mask_bits = -1;
    // The text is the line up to a NUL, if it holds one.
    const char *nul = length > 0 ? static_cast<const char *>(memchr(line, '\0', length)) : nullptr;
    const size_t text = nul ? static_cast<size_t>(nul - line) : length;
    const char *slash = text > 0 ? static_cast<const char *>(memchr(line, '/', text)) : nullptr;
    const size_t a = slash ? static_cast<size_t>(slash - line) : 0, b = slash ? text - a - 1 : 0;
    if (length > DOMESTIC_LINE_MAX || a >= PART_MAX || b >= PART_MAX) {
        copy_part(out->addr, line, text); // no part this long is valid: named by its start
        return 1;
    }
    if (slash) {
        copy_part(out->addr, line, a);
        copy_part(out->bits, slash + 1, b);
    }
    if (ip_check_valid(out->addr) != 0)
        return 1;
    long n = -1;
    if (!read_bits(out->bits, &n) || n < 0 || n > 32)
        return 2;
    out->dst = str2ip(out->addr);
    out->mask_bits = static_cast<int32_t>(n);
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
    char gw_text[INET_ADDRSTRLEN] = {};
    const uint32_t gateway = ifc->gateway;
    inet_ntop(AF_INET, &gateway, gw_text, sizeof gw_text);
    const uint32_t gw = str2ip(gw_text); // every route's gateway, converted once

    const int opened = list_file_open(&g_list, DOMESTIC_LIST_PATH);
    if (opened == LIST_FILE_NO_OPEN || opened == LIST_FILE_NOT_REGULAR) {
        console_printf("ROUTE_DEBUG:[%s:%d] open %s failed: %s\n", __func__, __LINE__, DOMESTIC_LIST_PATH,
                       opened == LIST_FILE_NO_OPEN ? strerror(errno) : "not a regular file");
        return -1;
    }
    if (opened == LIST_FILE_TOO_LARGE) {
        console_printf("ROUTE_DEBUG:[%s:%d] %s is larger than %d bytes\n", __func__, __LINE__, DOMESTIC_LIST_PATH,
                       DOMESTIC_LIST_MAX);
        return -1;
    }
    const char *line = nullptr;
    size_t length = 0;
    int count = 0;
    while (list_file_line(&g_list, &line, &length)) {
        const int parsed = domestic_line_parse(line, length, &g_line);
        if (parsed != 0) {
            collect_pending(); // earlier lines' messages come first
            if (parsed == 1)
                console_printf("ROUTE_DEBUG:[%s:%d] ip:%s error!\n", __func__, __LINE__, g_line.addr);
            else
                console_printf("ROUTE_DEBUG:[%s:%d] mask_bits:%s error!\n", __func__, __LINE__, g_line.bits);
            continue;
        }
        install_later(g_line.dst, g_line.mask_bits, gw);
        ++count; // whatever the kernel answers
    }
    collect_pending();
    const bool whole = !g_list.past_bound && g_list.read_error == 0;
    if (g_list.past_bound)
        console_printf("ROUTE_DEBUG:[%s:%d] %s is larger than %d bytes\n", __func__, __LINE__, DOMESTIC_LIST_PATH,
                       DOMESTIC_LIST_MAX);
    else if (g_list.read_error != 0)
        console_printf("ROUTE_DEBUG:[%s:%d] read %s failed: %s\n", __func__, __LINE__, DOMESTIC_LIST_PATH,
                       strerror(g_list.read_error));
    list_file_close(&g_list);
    console_printf("ROUTE_DEBUG:[%s:%d] vpn static route add num=%d\n", __func__, __LINE__, count);
    return whole ? 0 : -1;
}
