// The DHCP server's lease file, for the names the LAN hosts gave: BusyBox
// udhcpd's binary file (an 8-byte time, then 36-byte leases: expiry,
// address, hardware address, a 20-byte name, 2 bytes of padding) or
// dnsmasq's text file ("expiry mac ip name client-id" a line, "*" for no
// name).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace tavrin_linux {

constexpr size_t LEASE_FILE_MAX = 65536;
constexpr size_t LEASE_NAME_SIZE = 32; // the host entry's name field

struct lease {
    uint32_t ip; // network order
    uint8_t mac[6];
    char name[LEASE_NAME_SIZE]; // NUL-padded; a name of 32 bytes is not terminated
};

// Finds the lease of hardware address `mac` in the file's `size` bytes of
// `format` (LEASE_UDHCPD, LEASE_DNSMASQ): 1 and *out, 0 when there is
// none. Records that do not parse are passed over; a udhcpd file whose size
// is not 8 plus whole leases is read up to its last whole lease.
int lease_find(const char *bytes, size_t size, int32_t format, const uint8_t mac[6], lease *out);

// Reads the configured lease file into a buffer of LEASE_FILE_MAX bytes
// (allocated; free() it): its size, or -1 when there is no file.
long lease_file_read(const char *path, char **bytes);

} // namespace tavrin_linux
