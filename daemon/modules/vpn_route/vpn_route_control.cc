// The module's control handler: two switches, stored in the parameter file
// and handed to their VPN clients' CGI programs after every load and on
// every change. What a program makes of it, or whether it ran, is the VPN
// client's: call_cgi's result is not used.
#include <stdio.h>
#include <string.h>

#include "module_api.h"
#include "orvane/vpn_route_cfg.h"
#include "tavrin_cgi.h"
#include "vpn_route_module.h"

namespace {

// The module's state: its record, for the life of the daemon.
vpn_route_cfg vpn_route_rec;

const char *const PPTP_PROGRAM = "/app/pptp_client/pptp_client_set_total_policy_route.cgi";
const char *const L2TP_PROGRAM = "/app/l2tp_client/l2tp_client_set_total_policy_route.cgi";

void hand_over(const char *program, int32_t value)
{
    char text[128];
    memset(text, 0, sizeof text);
    snprintf(text, sizeof text, "total_policy_route_enable=%d", static_cast<int>(value));
    call_cgi(program, text, 0);
}

void apply_pptp_route(int32_t value) { hand_over(PPTP_PROGRAM, value); }

void apply_l2tp_route(int32_t value) { hand_over(L2TP_PROGRAM, value); }

void defaults() { memset(&vpn_route_rec, 0, sizeof vpn_route_rec); }

const config_key keys[] = {
    {"pptp_route_enable", TXT_TYPE_INT, 4, offsetof(vpn_route_cfg, pptp_route_enable)},
    {"l2tp_route_enable", TXT_TYPE_INT, 4, offsetof(vpn_route_cfg, l2tp_route_enable)},
};
const config_section section = {
    .name = "vpn_route_ctrl",
    .count = 1,
    .size = sizeof(vpn_route_cfg),
    .attr = 1,
    .set_default = defaults,
    .keys = keys_of(keys),
};

int set_record(const vpn_route_cfg *request)
{
    if (!request)
        return -1;
    if (request->pptp_route_enable != vpn_route_rec.pptp_route_enable) {
        apply_pptp_route(request->pptp_route_enable);
        vpn_route_rec.pptp_route_enable = request->pptp_route_enable;
        config_changed();
    }
    if (request->l2tp_route_enable != vpn_route_rec.l2tp_route_enable) {
        apply_l2tp_route(request->l2tp_route_enable);
        vpn_route_rec.l2tp_route_enable = request->l2tp_route_enable;
        config_changed();
    }
    return 0;
}

int get_record(vpn_route_cfg *out)
{
    if (!out)
        return -1;
    memcpy(out, &vpn_route_rec, sizeof vpn_route_rec);
    out->reserved = 0;
    return 0;
}

} // namespace

int vpn_route_ctrl_handler(uint32_t type, void *data, int32_t, int32_t)
{
    switch (type) {
    case CTRL_INIT:
    case CTRL_DEFAULTS:
        defaults();
        return 0;
    case CTRL_START:
    case CTRL_PRESAVE:
    case CTRL_STOP:
    case CTRL_TICK:
        return 0;
    case CTRL_SCHEMA:
        return config_register(static_cast<txt_list *>(data), &vpn_route_rec, section);
    case CTRL_LOADED:
        apply_pptp_route(vpn_route_rec.pptp_route_enable);
        apply_l2tp_route(vpn_route_rec.l2tp_route_enable);
        return 0;
    case VPN_ROUTE_CMD_SET:
        return set_record(static_cast<const vpn_route_cfg *>(data));
    case VPN_ROUTE_CMD_GET:
        return get_record(static_cast<vpn_route_cfg *>(data));
    default:
        return -1;
    }
}
