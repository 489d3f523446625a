// A route netlink socket spoken directly (no libnl in the platform
// library): dumps of the kernel's tables, message by message, and the
// attributes of a message.
#pragma once

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <stddef.h>
#include <stdint.h>

namespace tavrin_linux {

// Called for each message of a dump: 0 reads on, 1 ends the dump as done,
// a negative value ends it as failed.
typedef int (*rtnl_each_fn)(const nlmsghdr *message, void *context);

// Dumps the kernel's table of `type` (RTM_GETNEIGH, RTM_GETADDR,
// RTM_GETLINK) for `family`; `header_size` is the size of the type's own
// header (ndmsg, ifaddrmsg, ifinfomsg). 0 once the kernel (or the
// callback) said done; -1 when the socket failed, the kernel refused or did
// not answer within 2 s, a message came cut, or the callback failed.
int rtnl_dump(uint16_t type, uint8_t family, size_t header_size, rtnl_each_fn each, void *context);

// The attributes after a message's own header of `header_size` bytes, by
// type (at most `max` types; later duplicates win). False when the message
// or an attribute runs past its length.
bool rtnl_attributes(const nlmsghdr *message, size_t header_size, const rtattr **table, size_t max);

// The payload of an attribute and its length.
inline const void *rta_payload(const rtattr *a) { return reinterpret_cast<const char *>(a) + RTA_LENGTH(0); }
inline size_t rta_payload_size(const rtattr *a) { return a->rta_len - RTA_LENGTH(0); }

// Finds the index of the interface named `name` by a link dump: 0 and
// *index, -1 when there is none or the dump failed.
int rtnl_link_index(const char *name, int *index);

} // namespace tavrin_linux
