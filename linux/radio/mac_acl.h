// An SSID's two MAC filter lists (the platform's black and white list) as
// hostapd's access control: macaddr_acl and its accept and deny lists.
//
// The platform keeps both lists and a read reports the black list when it
// has entries, else the white list, else no filter. hostapd checks its
// accept list before its deny list, so only the list in force goes to it:
// black entries -> macaddr_acl=0 and the deny list; else white entries ->
// macaddr_acl=1 and the accept list; else macaddr_acl=0 and both empty.
#pragma once

#include <stdint.h>

#include "tavrin_wireless.h"
#include "text.h"

namespace radio {

struct mac_list {
    uint8_t count;
    uint8_t mac[WL_MAC_LIST_MAX][6];
};

// The two lists of one SSID, [kind - 1] (WL_MAC_KIND_WHITE, _BLACK).
struct mac_lists {
    mac_list list[2];
};

// What hostapd runs for the lists.
struct acl_plan {
    int macaddr_acl;        // 0 or 1
    int kind;               // the list in force (WL_MAC_KIND_*), 0 for none
    const mac_list *accept; // hostapd's accept list (null: empty)
    const mac_list *deny;   // its deny list (null: empty)
};
acl_plan acl_plan_of(const mac_lists &lists);

// Adds (WL_MAC_OP_ADD) or removes (WL_MAC_OP_REMOVE) an address: 0 (also
// for an address already there, or one absent), -1 for a full list or an
// unknown operation or kind.
int mac_list_change(mac_lists *lists, int op, int kind, const uint8_t mac[6]);

// Whether `list` holds `mac`.
bool mac_list_has(const mac_list *list, const uint8_t mac[6]);

// The contents of hostapd's accept_mac_file / deny_mac_file: one address a
// line (nothing for a null list).
void out_mac_file(text_out *out, const mac_list *list);

} // namespace radio
