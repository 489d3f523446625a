// The module's section of the parameter file: "boa_deny_control" over its
// record, with "enable" and "ip"; ugrp_id is no key, so a load leaves it.
#include <cstddef>

#include "boa_deny_state.h"
#include "module_api.h"

namespace {

const config_key keys[] = {
    {"enable", TXT_TYPE_INT, 4, offsetof(boa_deny_cfg, enable)},
    {"ip", TXT_TYPE_IPV4, 4, offsetof(boa_deny_cfg, ip)},
};
const config_section section = {"boa_deny_control", 1, sizeof(boa_deny_cfg), 0, 1, boa_deny_defaults, keys_of(keys),
                                nullptr};

} // namespace

void boa_deny_defaults()
{
    deny_cfg.enable = 0;
    deny_cfg.ip = 0;
}

int boa_deny_register(txt_list *root) { return config_register(root, &deny_cfg, section); }
