/*
 * Finds a host's lease by hardware address in a lease file held in memory. lease_file_read loads
 * the file into a buffer the caller frees, and lease_find passes it to the scanner for its format.
 * Both scanners stop at the first match and clean the name through take_name.
 */
#include "leases.h"

#include <stdlib.h>
#include <string.h>

#include "file_io.h"
#include "linux_config.h"
#include "text_fields.h"

namespace tavrin_linux {
namespace {

constexpr size_t UDHCPD_HEADER = 8;
constexpr size_t UDHCPD_LEASE = 36;
constexpr size_t UDHCPD_NAME = 20;

// A host name as the entry keeps it: printable bytes only, cut to the field.
void take_name(const char *name, size_t size, lease *out)
{
    memset(out->name, 0, sizeof out->name);
    size_t n = 0;
    for (size_t i = 0; i < size && n < sizeof out->name; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == 0)
            break;
        // Control bytes are dropped, not replaced; bytes from 0x80 up are kept.
        if (c >= 0x20 && c != 0x7f)
            out->name[n++] = static_cast<char>(c);
    }
}

int find_udhcpd(const char *bytes, size_t size, const uint8_t mac[6], lease *out)
{
    // The whole record must fit: in 100 bytes, records start at 8 and 44, and the one at 80 would
    // need 116.
    for (size_t at = UDHCPD_HEADER; at + UDHCPD_LEASE <= size; at += UDHCPD_LEASE) {
        const char *r = bytes + at;
        if (memcmp(r + 8, mac, 6) != 0)
            continue;
        memcpy(&out->ip, r + 4, 4);
        memcpy(out->mac, r + 8, 6);
        take_name(r + 14, UDHCPD_NAME, out);
        return 1;
    }
    return 0;
}

int find_dnsmasq(const char *bytes, size_t size, const uint8_t mac[6], lease *out)
{
    size_t at = 0;
    while (at < size) {
        const char *end = static_cast<const char *>(memchr(bytes + at, '\n', size - at));
        // The last line may lack its newline; `at` then passes `size` and the loop ends.
        const size_t length = end ? static_cast<size_t>(end - (bytes + at)) : size - at;
        const char *line = bytes + at;
        at += length + 1;
        text_span word[4];
        size_t count = 0, i = 0;
        while (count < 4 && i < length) {
            while (i < length && line[i] == ' ')
                ++i;
            const size_t start = i;
            while (i < length && line[i] != ' ')
                ++i;
            if (i > start)
                word[count++] = text_span{line + start, i - start};
        }
        uint8_t found[6];
        uint32_t ip = 0;
        // The count is tested first because a short line leaves later words unset. *out is written
        // only once all the tests pass.
        if (count < 4 || !mac_parse(word[1].data, word[1].size, found) || memcmp(found, mac, 6) != 0 || !span_ipv4(word[2], &ip))
            continue;
        out->ip = ip;
        memcpy(out->mac, found, 6);
        if (span_is(word[3], "*"))
            memset(out->name, 0, sizeof out->name);
        else
            take_name(word[3].data, word[3].size, out);
        return 1;
    }
    return 0;
}

} // namespace

int lease_find(const char *bytes, size_t size, int32_t format, const uint8_t mac[6], lease *out)
{
    memset(out, 0, sizeof *out);
    // Any format other than LEASE_DNSMASQ is read as udhcpd's.
    return format == LEASE_DNSMASQ ? find_dnsmasq(bytes, size, mac, out) : find_udhcpd(bytes, size, mac, out);
}

long lease_file_read(const char *path, char **bytes)
{
    *bytes = static_cast<char *>(malloc(LEASE_FILE_MAX));
    if (!*bytes)
        return -1;
    // A longer file is cut at LEASE_FILE_MAX without an error, so leases beyond it are not found.
    const ssize_t n = read_small_file(path, *bytes, LEASE_FILE_MAX);
    if (n < 0) {
        free(*bytes);
        *bytes = nullptr;
        return -1;
    }
    return static_cast<long>(n);
}

} // namespace tavrin_linux
