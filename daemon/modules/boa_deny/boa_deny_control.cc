// The module's control handler, its commands and its event handler.
#include <string.h>

#include "boa_deny_module.h"
#include "boa_deny_state.h"
#include "module_api.h"
#include "tavrin_event.h"

boa_deny_cfg deny_cfg = {0, BOA_DENY_NO_GROUP, 0};

namespace {

uint32_t word_at(const uint8_t *message, uint32_t offset)
{
    uint32_t w = 0;
    memcpy(&w, message + offset, sizeof w);
    return w;
}

// A rebuild that leaves the protection off is a failure the client hears.
int rebuild_result() { return rebuild_deny_group() == 0 ? 0 : -2; }

int boa_deny_set(boa_deny_cfg *request)
{
    if (!request)
        return -1;
    if (request->enable != 0)
        request->enable = 1;
    if (request->enable == deny_cfg.enable && request->ip == deny_cfg.ip) {
        // Nothing changed, unless the group these settings call for is not
        // in force: then the same set tries again.
        if (deny_cfg.enable && deny_rebuild_failed)
            return rebuild_result();
        return 0;
    }
    if (request->enable == 1 && request->ip == 0)
        return -1;
    deny_cfg.enable = request->enable;
    int result = 0;
    if (deny_cfg.enable) {
        deny_cfg.ip = request->ip;
        result = rebuild_result();
    } else {
        drop_deny_group();
        deny_rebuild_failed = false;
    }
    config_changed();
    return result;
}

int boa_deny_get(boa_deny_cfg *record)
{
    if (!record)
        return -1;
    record->enable = deny_cfg.enable;
    record->ip = deny_cfg.ip;
    return 0;
}

// A held group follows the settings at once (a reload may have turned the
// module off or moved `ip`).
void align_group()
{
    if (deny_cfg.ugrp_id >= 0)
        rebuild_deny_group();
}

int on_host_event(const uint8_t *message)
{
    const uint32_t ip = word_at(message, HOST_EVENT_IP_OFFSET);
    const bool listed = find_host(ip) != nullptr;
    if (word_at(message, HOST_EVENT_CODE_OFFSET) != HOST_EVENT_UP)
        return 0;
    if (!listed && !host_is_active(ip))
        return -1;
    touch_host(ip);
    if (!listed)
        rebuild_deny_group();
    return 0;
}

} // namespace

int boa_deny_handler(uint32_t type, void *data, int32_t, int32_t)
{
    switch (type) {
    case CTRL_INIT:
        // A repeated one (from a client) would otherwise forget a group in force.
        drop_deny_group();
        deny_cfg.enable = 0;
        deny_cfg.ip = 0;
        deny_cfg.ugrp_id = BOA_DENY_NO_GROUP;
        deny_rebuild_failed = false;
        return 0;
    case CTRL_START:
        seed_hosts();
        rebuild_deny_group();
        return 0;
    case CTRL_SCHEMA:
        return boa_deny_register(static_cast<txt_list *>(data));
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
    if (word_at(message, NLK_GROUP_OFFSET) == NLK_GROUP_HOSTS)
        on_host_event(message);
    return 0;
}
