#include "nft_text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "text_fields.h"

namespace tavrin_linux {
namespace {

struct writer {
    char *out;
    size_t size;
    size_t used;
    bool full;
};

__attribute__((format(printf, 2, 3))) void put(writer *w, const char *format, ...)
{
    if (w->full)
        return;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(w->out + w->used, w->size - w->used, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= w->size - w->used) {
        w->full = true;
        return;
    }
    w->used += static_cast<size_t>(n);
}

uint32_t host_order(uint32_t network)
{
    uint8_t b[4];
    memcpy(b, &network, 4);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
}

uint32_t network_order(uint32_t host)
{
    const uint8_t b[4] = {static_cast<uint8_t>(host >> 24), static_cast<uint8_t>(host >> 16),
                          static_cast<uint8_t>(host >> 8), static_cast<uint8_t>(host)};
    uint32_t out;
    memcpy(&out, b, 4);
    return out;
}

struct span32 {
    uint32_t first, last; // host order
};

// Sorts (insertion: at most 256) and merges overlapping and adjacent ranges;
// the number left.
size_t merge(span32 *r, size_t n)
{
    for (size_t i = 1; i < n; ++i)
        for (size_t k = i; k > 0 && r[k].first < r[k - 1].first; --k) {
            const span32 t = r[k];
            r[k] = r[k - 1];
            r[k - 1] = t;
        }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (kept > 0 && (r[i].first <= r[kept - 1].last || r[i].first - 1 == r[kept - 1].last)) {
            if (r[i].last > r[kept - 1].last)
                r[kept - 1].last = r[i].last;
            continue;
        }
        r[kept++] = r[i];
    }
    return kept;
}

} // namespace

int nft_ruleset_text(const nft_group *groups, size_t count, const uint16_t *ports, size_t port_count,
                     char *out, size_t size)
{
    if (size == 0)
        return -1;
    writer w{out, size, 0, false};
    // Declaring the table first makes the delete safe when it is not there.
    put(&w, "table inet " NFT_TABLE " {}\ndelete table inet " NFT_TABLE "\n");
    if (count > 0 && port_count > 0) {
        put(&w, "table inet " NFT_TABLE " {\n");
        for (size_t g = 0; g < count; ++g) {
            const nft_group &group = groups[g];
            if (group.count == 0 || group.count > UGRP_ENTRY_MAX)
                return -1;
            span32 ranges[UGRP_ENTRY_MAX];
            for (uint32_t i = 0; i < group.count; ++i) {
                ranges[i] = span32{host_order(group.entries[i].first), host_order(group.entries[i].last)};
                if (ranges[i].first > ranges[i].last)
                    return -1;
            }
            const size_t n = merge(ranges, group.count);
            put(&w, "\tset deny_%d {\n\t\ttype ipv4_addr\n\t\tflags interval\n\t\telements = { ",
                static_cast<int>(group.id));
            for (size_t i = 0; i < n; ++i) {
                char first[16], last[16];
                ipv4_text(network_order(ranges[i].first), first);
                ipv4_text(network_order(ranges[i].last), last);
                if (ranges[i].first == ranges[i].last)
                    put(&w, "%s%s", i ? ", " : "", first);
                else
                    put(&w, "%s%s-%s", i ? ", " : "", first, last);
            }
            put(&w, " }\n\t}\n");
        }
        put(&w, "\tchain input {\n\t\ttype filter hook input priority 0; policy accept;\n");
        for (size_t g = 0; g < count; ++g) {
            put(&w, "\t\tip saddr @deny_%d tcp dport { ", static_cast<int>(groups[g].id));
            for (size_t p = 0; p < port_count; ++p)
                put(&w, "%s%u", p ? ", " : "", static_cast<unsigned>(ports[p]));
            put(&w, " } reject with tcp reset\n");
        }
        put(&w, "\t}\n}\n");
    }
    if (w.full)
        return -1;
    return static_cast<int>(w.used);
}

} // namespace tavrin_linux
