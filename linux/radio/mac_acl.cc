#include "mac_acl.h"

#include <string.h>

namespace radio {

acl_plan acl_plan_of(const mac_lists &lists)
{
    const mac_list &white = lists.list[WL_MAC_KIND_WHITE - 1];
    const mac_list &black = lists.list[WL_MAC_KIND_BLACK - 1];
    if (black.count)
        return acl_plan{0, WL_MAC_KIND_BLACK, nullptr, &black};
    if (white.count)
        return acl_plan{1, WL_MAC_KIND_WHITE, &white, nullptr};
    return acl_plan{0, 0, nullptr, nullptr};
}

bool mac_list_has(const mac_list *list, const uint8_t mac[6])
{
    if (!list)
        return false;
    for (int i = 0; i < list->count && i < WL_MAC_LIST_MAX; ++i)
        if (memcmp(list->mac[i], mac, 6) == 0)
            return true;
    return false;
}

int mac_list_change(mac_lists *lists, int op, int kind, const uint8_t mac[6])
{
    if ((kind != WL_MAC_KIND_WHITE && kind != WL_MAC_KIND_BLACK) || (op != WL_MAC_OP_ADD && op != WL_MAC_OP_REMOVE))
        return -1;
    mac_list &list = lists->list[kind - 1];
    if (list.count > WL_MAC_LIST_MAX)
        list.count = WL_MAC_LIST_MAX;
    int at = -1;
    for (int i = 0; i < list.count; ++i)
        if (memcmp(list.mac[i], mac, 6) == 0)
            at = i;
    if (op == WL_MAC_OP_ADD) {
        if (at >= 0)
            return 0;
        if (list.count >= WL_MAC_LIST_MAX)
            return -1;
        memcpy(list.mac[list.count++], mac, 6);
        return 0;
    }
    if (at < 0)
        return 0;
    memmove(list.mac[at], list.mac[at + 1], static_cast<size_t>(list.count - at - 1) * 6);
    --list.count;
    memset(list.mac[list.count], 0, 6);
    return 0;
}

void out_mac_file(text_out *out, const mac_list *list)
{
    if (!list)
        return;
    for (int i = 0; i < list->count && i < WL_MAC_LIST_MAX; ++i) {
        out_mac(out, list->mac[i]);
        out_str(out, "\n");
    }
}

} // namespace radio
