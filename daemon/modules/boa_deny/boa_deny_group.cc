// The user group of every listed host but the one at `ip`, on the web
// administration's deny list. Each rebuild replaces the group: the old one
// goes off the list before the new one is registered.
#include <string.h>

#include "boa_deny_state.h"
#include "tavrin_user_group.h"

bool deny_rebuild_failed = false;

namespace {

// Room for 256 entries, at most 100 used; kept off the stack.
ugrp_entry group_entries[UGRP_ENTRY_MAX];

} // namespace

int drop_deny_group()
{
    if (deny_cfg.ugrp_id < 0)
        return 0;
    del_boa_deny_ugrp(deny_cfg.ugrp_id);
    unregister_group(0, deny_cfg.ugrp_id);
    deny_cfg.ugrp_id = BOA_DENY_NO_GROUP;
    return 0;
}

int rebuild_deny_group()
{
    drop_deny_group();
    deny_rebuild_failed = false;
    if (deny_cfg.enable == 0 || deny_cfg.ip == 0)
        return 0;
    memset(group_entries, 0, sizeof group_entries);
    int count = 0;
    for (const boa_deny_host *n = deny_head; n && count < UGRP_ENTRY_MAX; n = n->next)
        if (n->ip != deny_cfg.ip)
            group_entries[count++] = ugrp_entry{n->ip, n->ip};
    if (count == 0)
        return 0;
    const int id = register_user_group(BOA_DENY_GROUP_NAME, count, group_entries);
    if (id < 0) {
        deny_rebuild_failed = true;
        return -1;
    }
    deny_cfg.ugrp_id = id;
    if (add_boa_deny_ugrp(id) < 0) {
        deny_rebuild_failed = true; // registered and remembered: the next drop releases it
        return -1;
    }
    return 0;
}
