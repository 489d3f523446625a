// The module's section of the parameter file: "boa_deny_control" over its
// record, with "enable" and "ip"; ugrp_id is no key, so a load leaves it.
#include <stddef.h>

#include "boa_deny_state.h"
#include "module_api.h"

namespace {

constexpr uint32_t SECTION_ATTR = 1;
constexpr uint32_t WORD_WIDTH = 4;

} // namespace

void boa_deny_defaults()
{
    deny_cfg.enable = 0;
    deny_cfg.ip = 0;
}

int boa_deny_register(txt_list *root)
{
    if (!root)
        return -1;
    txt_head *section = txt_head_add(root, &deny_cfg, "boa_deny_control", 1, sizeof(boa_deny_cfg));
    if (!section)
        return -1;
    section->attr = SECTION_ATTR;
    txt_head_set_default(section, boa_deny_defaults);
    txt_add(&section->keys, "enable", WORD_WIDTH, TXT_TYPE_INT, offsetof(boa_deny_cfg, enable));
    txt_add(&section->keys, "ip", WORD_WIDTH, TXT_TYPE_IPV4, offsetof(boa_deny_cfg, ip));
    return 0;
}
