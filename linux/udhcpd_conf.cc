#include "udhcpd_conf.h"

#include <stdio.h>
#include <string.h>

#include "text_fields.h"

namespace tavrin_linux {
namespace {

enum line_kind { LINE_OTHER,
                 LINE_START,
                 LINE_END,
                 LINE_BAD };

// What a line is; its value in *ip for start and end.
line_kind classify(const char *line, size_t length, uint32_t *ip)
{
    size_t i = 0;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const size_t key_at = i;
    while (i < length && line[i] != ' ' && line[i] != '\t')
        ++i;
    const text_span key{line + key_at, i - key_at};
    const bool start = span_is(key, "start"), end = span_is(key, "end");
    if (!start && !end)
        return LINE_OTHER;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    size_t value_end = i;
    while (value_end < length && line[value_end] != ' ' && line[value_end] != '\t' && line[value_end] != '#' &&
           line[value_end] != '\r')
        ++value_end;
    if (!span_ipv4(text_span{line + i, value_end - i}, ip))
        return LINE_BAD;
    return start ? LINE_START : LINE_END;
}

// Calls `each` for every line (without its newline); false when the text
// holds a NUL byte or `each` refuses.
template <typename Each>
bool each_line(const char *text, size_t size, Each each)
{
    if (memchr(text, '\0', size))
        return false;
    size_t at = 0;
    while (at < size) {
        const char *end = static_cast<const char *>(memchr(text + at, '\n', size - at));
        const size_t length = end ? static_cast<size_t>(end - (text + at)) : size - at;
        if (!each(text + at, length, end != nullptr))
            return false;
        at += length + (end ? 1 : 0);
    }
    return true;
}

} // namespace

int udhcpd_conf_pool(const char *text, size_t size, dhcp_pool *out)
{
    memset(out, 0, sizeof *out);
    dhcp_pool pool{0, 0};
    const bool ok = each_line(text, size, [&](const char *line, size_t length, bool) {
        uint32_t ip = 0;
        switch (classify(line, length, &ip)) {
        case LINE_START: pool.start = ip; return true;
        case LINE_END: pool.end = ip; return true;
        case LINE_BAD: return false;
        default: return true;
        }
    });
    if (!ok)
        return -1;
    *out = pool;
    return 0;
}

int udhcpd_conf_rewrite(const char *text, size_t size, const dhcp_pool &pool, char *out, size_t out_size)
{
    size_t used = 0;
    bool wrote_start = false, wrote_end = false, full = false;
    auto put = [&](const char *bytes, size_t n) {
        if (used + n >= out_size) {
            full = true;
            return;
        }
        memcpy(out + used, bytes, n);
        used += n;
    };
    auto put_pool_line = [&](const char *key, uint32_t ip) {
        char line[40], quad[16];
        ipv4_text(ip, quad);
        const int n = snprintf(line, sizeof line, "%s %s\n", key, quad);
        put(line, static_cast<size_t>(n));
    };
    const bool ok = each_line(text, size, [&](const char *line, size_t length, bool newline) {
        uint32_t ip = 0;
        const line_kind kind = classify(line, length, &ip);
        if (kind == LINE_BAD)
            return false;
        if (kind == LINE_START && !wrote_start) {
            put_pool_line("start", pool.start);
            wrote_start = true;
        } else if (kind == LINE_END && !wrote_end) {
            put_pool_line("end", pool.end);
            wrote_end = true;
        } else if (kind == LINE_OTHER) {
            put(line, length);
            put("\n", newline || length > 0 ? 1 : 0);
        } // a second start or end line would override the first: dropped
        return true;
    });
    if (!ok)
        return -1;
    if (!wrote_start)
        put_pool_line("start", pool.start);
    if (!wrote_end)
        put_pool_line("end", pool.end);
    if (full)
        return -1;
    out[used] = '\0';
    return static_cast<int>(used);
}

} // namespace tavrin_linux
