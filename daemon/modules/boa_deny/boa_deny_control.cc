// The module's control handler, its commands, its event handler and its
// record's section of the parameter file: "boa_deny_control" with "enable"
// and "ip"; ugrp_id is no key, so a load leaves it.
#include <stddef.h>
#include <string.h>

#include "boa_deny_module.h"
#include "boa_deny_state.h"
#include "module_api.h"
#include "tavrin_event.h"

boa_deny_module_state deny_state = {{0, BOA_DENY_NO_GROUP, 0}, nullptr, nullptr, 0, 0, false};

namespace {

const config_key keys[] = {
    {"enable", TXT_TYPE_INT, 4, offsetof(boa_deny_cfg, enable)},
    {"ip", TXT_TYPE_IPV4, 4, offsetof(boa_deny_cfg, ip)},
};
const config_section section = {
    .name = "boa_deny_control",
    .count = 1,
    .size = sizeof(boa_deny_cfg),
    .attr = 1,
    .set_default = boa_deny_defaults,
    .keys = keys_of(keys),
};

// A rebuild that leaves the protection off is a failure the client hears.
int rebuild_result() { return rebuild_deny_group() == 0 ? 0 : -2; }

int boa_deny_set(boa_deny_cfg *request)
{
    if (!request)
        return -1;
    if (request->enable != 0)
        request->enable = 1;
    if (request->enable == deny_state.cfg.enable && request->ip == deny_state.cfg.ip) {
        // Nothing changed, unless the group these settings call for is not
        // in force: then the same set tries again.
        if (deny_state.cfg.enable && deny_state.rebuild_failed)
            return rebuild_result();
        return 0;
    }
    if (request->enable == 1 && request->ip == 0)
        return -1;
    deny_state.cfg.enable = request->enable;
    int result = 0;
    if (deny_state.cfg.enable) {
        deny_state.cfg.ip = request->ip;
        result = rebuild_result();
    } else {
        drop_deny_group();
        deny_state.rebuild_failed = false;
    }
    config_changed();
    return result;
}

int boa_deny_get(boa_deny_cfg *record)
{
    if (!record)
        return -1;
    record->enable = deny_state.cfg.enable;
    record->ip = deny_state.cfg.ip;
    return 0;
}

// A held group follows the settings at once (a reload may have turned the
// module off or moved `ip`).
void align_group()
{
    if (deny_state.cfg.ugrp_id >= 0)
        rebuild_deny_group();
}

int on_host_event(const uint8_t *message)
{
    const uint32_t ip = event_word(message, HOST_EVENT_IP_OFFSET);
    const bool listed = find_host(ip) != nullptr;
    if (event_word(message, HOST_EVENT_CODE_OFFSET) != HOST_EVENT_UP)
        return 0;
    if (!listed && !host_is_active(ip))
        return -1;
    touch_host(ip);
    if (!listed)
        rebuild_deny_group();
    return 0;
}

} // namespace

void boa_deny_defaults()
{
    deny_state.cfg.enable = 0;
    deny_state.cfg.ip = 0;
}

int boa_deny_handler(uint32_t type, void *data, int32_t, int32_t)
{
    switch (type) {
    case CTRL_INIT:
        // A repeated one (from a client) would otherwise forget a group in force.
        drop_deny_group();
        deny_state.cfg.enable = 0;
        deny_state.cfg.ip = 0;
        deny_state.cfg.ugrp_id = BOA_DENY_NO_GROUP;
        deny_state.rebuild_failed = false;
        return 0;
    case CTRL_START:
        seed_hosts();
        rebuild_deny_group();
        return 0;
    case CTRL_SCHEMA:
        return config_register(static_cast<txt_list *>(data), &deny_state.cfg, section);
    case CTRL_DEFAULTS:
        boa_deny_defaults();
        align_group();
        return 0;
    case CTRL_LOADED:
        align_group();
        return 0;
    case CTRL_PRESAVE:
        return 0;
    case CTRL_STOP:
        // Whatever the switch says: nobody is left to release a group after exit.
        drop_deny_group();
        return 0;
    case CTRL_TICK:
        periodic_purge();
        return 0;
    case BOA_DENY_CMD_SET:
        return boa_deny_set(static_cast<boa_deny_cfg *>(data));
    case BOA_DENY_CMD_GET:
        return boa_deny_get(static_cast<boa_deny_cfg *>(data));
    default:
        return -1;
    }
}

int boa_deny_event_handler(const uint8_t *message)
{
    if (!message)
        return -1;
    if (event_word(message, NLK_GROUP_OFFSET) == NLK_GROUP_HOSTS)
        on_host_event(message);
    return 0;
}
