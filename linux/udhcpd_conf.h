// The DHCP server's configuration file (udhcpd.conf: "key value" lines,
// '#' comments): the start and end of the address pool are read and
// rewritten; every other line is kept as it is.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace tavrin_linux {

constexpr size_t UDHCPD_CONF_MAX = 16384;

struct dhcp_pool {
    uint32_t start; // network order; 0 = not in the file
    uint32_t end;
};

// Reads the pool from the file's `size` bytes. 0; -1 for a NUL byte or a
// start or end that is no dotted quad.
int udhcpd_conf_pool(const char *text, size_t size, dhcp_pool *out);

// Writes the file with the pool replaced (its lines changed in place, added
// at the end when missing) into `out`: the length, or -1 when it does not
// fit or the text does not read.
int udhcpd_conf_rewrite(const char *text, size_t size, const dhcp_pool &pool, char *out, size_t out_size);

} // namespace tavrin_linux
