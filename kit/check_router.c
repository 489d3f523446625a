/* The router's state as the platform describes it: LAN hosts
 * (tavrin_lan.h), user groups and the web administration's deny list
 * (tavrin_user_group.h), the device, uplinks and interfaces
 * (tavrin_device.h, tavrin_wan.h, tavrin_netif.h) and the DHCP switch
 * (tavrin_dhcp.h). What the kit registers or switches it undoes. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "contract.h"
#include "tavrin_device.h"
#include "tavrin_dhcp.h"
#include "tavrin_lan.h"
#include "tavrin_netif.h"
#include "tavrin_user_group.h"
#include "tavrin_wan.h"

/* For the rows that work with groups. Registering and unregistering are needed even where the deny
   list is the subject. */
#define GROUP_CALLS "register_user_group add_boa_deny_ugrp del_boa_deny_ugrp unregister_group"
/* The deny list's most: one range per listed host. */
#define DENY_HOSTS_MAX 100
/* With groups of 100 ranges this registers 30000 ranges in turn, though just one group exists at a
   time. */
#define GROUP_CYCLES 300

/* Addresses of TEST-NET-1 (192.0.2.0/24), which no LAN uses. */
static uint32_t test_address(unsigned host) { return ipv4_word(192, 0, 2, (uint8_t)host); }

/* The hosts alive now, in a zeroed guarded area; their number, or a
 * negative result. *area is freed by the caller. */
static int alive_hosts(struct lan_host_entry **area)
{
    *area = guarded_alloc(LAN_HOST_AREA_SIZE);
    /* The callers test the area for null before they look at the number, so this value is not
       mistaken for a result of the library. */
    if (!*area)
        return -1000;
    /* check_alive depends on the zeros: an entry behind the last one reported must still be blank. */
    memset(*area, 0, LAN_HOST_AREA_SIZE);
    step("dump_host_alive");
    return dump_host_alive(*area);
}

/* The tests run from the coarse to the fine. The count is checked against the maximum before it
   serves as an index, and a full area skips the look at the next entry, which would lie outside
   it. The verdict is kept in v so that the area is freed on one path. */
static enum verdict check_alive(struct outcome *out)
{
    struct lan_host_entry *area;
    int n = alive_hosts(&area);
    enum verdict v = VERDICT_PASS;
    static const struct lan_host_entry zero;
    if (!area)
        return fail(out, "the kit is out of memory");
    if (n < 0)
        v = fail(out, "returned %d", n);
    else if (n > LAN_HOST_MAX)
        v = fail(out, "returned %d hosts, more than the %d an area holds", n, LAN_HOST_MAX);
    else if (!guard_intact(area, LAN_HOST_AREA_SIZE))
        v = fail(out, "wrote past the %d-byte area", LAN_HOST_AREA_SIZE);
    else if (n < LAN_HOST_MAX && memcmp(&area[n], &zero, sizeof zero) != 0)
        v = fail(out, "returned %d but wrote entry %d: the entries are not packed from the start", n, n);
    /* Skipped once v is no longer a pass, so a count that is too large cannot lead the loop past
       the area. */
    for (int i = 0; i < n && v == VERDICT_PASS; ++i)
        if (area[i].ip == 0)
            v = fail(out, "entry %d of %d has no address", i, n);
    guarded_free(area);
    return v == VERDICT_PASS ? pass(out, "%d hosts alive", n) : v;
}

static enum verdict check_info_known(struct outcome *out)
{
    struct lan_host_entry *area;
    int n = alive_hosts(&area);
    if (!area)
        return fail(out, "the kit is out of memory");
    /* A negative number ends here as unreachable too and not as a failure: judging the table is
       the task of check_alive, and this row merely needs one host from it. */
    if (n <= 0) {
        guarded_free(area);
        return unreachable(out, "no LAN host is alive to look up");
    }
    /* Copied by value because the area is freed before the lookup. */
    const struct lan_host_entry first = area[0];
    guarded_free(area);
    struct lan_host_entry entry;
    memset(&entry, 0, sizeof entry);
    step("dump_host_info");
    int r = dump_host_info(first.ip, &entry);
    /* Any result from 0 up is accepted, and what counts is the entry. It was zeroed before the
       call, so a lookup that stores nothing fails the comparison with a listed host. */
    if (r < 0)
        return fail(out, "returned %d for a host the table lists", r);
    if (entry.ip != first.ip || memcmp(entry.mac, first.mac, sizeof entry.mac) != 0)
        return fail(out, "the entry's address or hardware address differs from the table's");
    return pass(out, NULL);
}

static enum verdict check_info_unknown(struct outcome *out)
{
    struct lan_host_entry entry;
    memset(&entry, 0, sizeof entry);
    step("dump_host_info");
    int r = dump_host_info(test_address(77), &entry);
    if (r >= 0)
        return fail(out, "returned %d for 192.0.2.77, a host nobody has", r);
    return pass(out, NULL);
}

/* A group of `count` single-host ranges; its id or a negative result. */
static int register_test_group(int count)
{
    /* count must not exceed UGRP_ENTRY_MAX, as the loop does not check it. The callers pass 1, 3
       and DENY_HOSTS_MAX. */
    ugrp_entry entries[UGRP_ENTRY_MAX];
    memset(entries, 0, sizeof entries);
    for (int i = 0; i < count; ++i)
        entries[i].first = entries[i].last = test_address((unsigned)(i + 1));
    step("register_user_group");
    /* Each group gets the same name, so the groups that check_register holds at the same time can
       be told apart by id alone. */
    return register_user_group("kit_deny", count, entries);
}

static enum verdict check_register(struct outcome *out)
{
    /* The daemon holds one group at a time and does not look at what
     * unregister_group answers. */
    int one = register_test_group(1);
    step("unregister_group");
    if (one >= 0)
        unregister_group(0, one);
    int most = register_test_group(DENY_HOSTS_MAX);
    step("unregister_group");
    if (most >= 0)
        unregister_group(0, most);
    if (one < 0 || most < 0)
        return fail(out, "a group of 1 range gave %d, one of %d ranges gave %d", one, DENY_HOSTS_MAX, most);
    for (int i = 0; i < GROUP_CYCLES; ++i) {
        int id = register_test_group(DENY_HOSTS_MAX);
        if (id < 0)
            return fail(out, "registration %d of %d (each unregistered) gave %d: the registry fills up", i + 1,
                        GROUP_CYCLES, id);
        unregister_group(0, id);
    }
    return pass(out, NULL);
}

/* Whether del_boa_deny_ugrp tells a group that is not on the deny list
 * (negative), the one way to see from here whether a group came off it:
 * 1, or 0 with the row not reachable. */
static int deny_state_visible(struct outcome *out)
{
    int id = register_test_group(3);
    if (id < 0) {
        unreachable(out, "register_user_group gave %d: no group to deny", id);
        return 0;
    }
    step("del_boa_deny_ugrp");
    int absent = del_boa_deny_ugrp(id);
    step("unregister_group");
    unregister_group(0, id);
    if (absent >= 0) {
        unreachable(out, "del_boa_deny_ugrp answers %d for a group that was never on the deny list, so whether a "
                         "group came off it cannot be seen",
                    absent);
        return 0;
    }
    return 1;
}

static enum verdict check_deny_list(struct outcome *out)
{
    if (!deny_state_visible(out))
        return out->verdict;
    int id = register_test_group(3);
    if (id < 0)
        return unreachable(out, "register_user_group gave %d: no group to deny", id);
    step("add_boa_deny_ugrp");
    int added = add_boa_deny_ugrp(id);
    step("del_boa_deny_ugrp");
    int removed = del_boa_deny_ugrp(id);
    int again = del_boa_deny_ugrp(id);
    step("unregister_group");
    unregister_group(0, id);
    if (added < 0)
        return fail(out, "add_boa_deny_ugrp returned %d", added);
    if (removed < 0)
        return fail(out, "del_boa_deny_ugrp returned %d for a group on the list: it stays denied", removed);
    if (again >= 0)
        return fail(out, "a second del_boa_deny_ugrp returned %d: the group was still on the list", again);
    return pass(out, NULL);
}

static enum verdict check_unregister_denied(struct outcome *out)
{
    if (!deny_state_visible(out))
        return out->verdict;
    int id = register_test_group(3);
    if (id < 0)
        return unreachable(out, "register_user_group gave %d: no group to deny", id);
    step("add_boa_deny_ugrp");
    int added = add_boa_deny_ugrp(id);
    step("unregister_group");
    unregister_group(0, id); /* the daemon does not look at the result */
    step("del_boa_deny_ugrp");
    int still = del_boa_deny_ugrp(id);
    if (added < 0)
        return unreachable(out, "add_boa_deny_ugrp returned %d", added);
    if (still >= 0)
        return fail(out, "the unregistered group was still on the deny list (del_boa_deny_ugrp gave %d)", still);
    return pass(out, NULL);
}

/* Calls, not their addresses: a library without one still loads the kit. */
static int device_text(int model, char *text)
{
    /* Both calls share their buffer, its size and the meaning of their result, so one function can
       check either; model picks which. */
    return model ? get_update_model(text, DEVICE_TEXT_SIZE) : get_device_version(text, DEVICE_TEXT_SIZE);
}

static enum verdict check_text(struct outcome *out, int model)
{
    char *text = guarded_alloc(DEVICE_TEXT_SIZE);
    if (!text)
        return fail(out, "the kit is out of memory");
    memset(text, 0, DEVICE_TEXT_SIZE);
    step(model ? "get_update_model" : "get_device_version");
    int r = device_text(model, text);
    enum verdict v = VERDICT_PASS;
    /* libassist takes only a negative result for a failure, and reads at
     * most the buffer's bytes, terminated or not. */
    if (r < 0)
        v = fail(out, "returned %d: no text", r);
    else if (!guard_intact(text, DEVICE_TEXT_SIZE))
        v = fail(out, "wrote past the %d-byte buffer", DEVICE_TEXT_SIZE);
    else if (!memchr(text, 0, DEVICE_TEXT_SIZE))
        v = pass(out, "%d and a text that fills the buffer, not terminated (libassist reads at most %d bytes)", r,
                 DEVICE_TEXT_SIZE);
    else if (text[0] == '\0')
        v = pass(out, "%d and an empty text", r);
    else
        v = pass(out, "%d and \"%.60s\"", r, text);
    guarded_free(text);
    return v;
}

static enum verdict check_version(struct outcome *out) { return check_text(out, 0); }

static enum verdict check_model(struct outcome *out) { return check_text(out, 1); }

static enum verdict check_wan_config(struct outcome *out)
{
    wan_config wan;
    memset(&wan, 0, sizeof wan);
    wan.unit = WAN_CONFIG_WAN1;
    step("get_wan_config");
    int r = get_wan_config(&wan);
    if (r != 0)
        return fail(out, "returned %d for the first WAN port", r);
    return pass(out, "mode %u", wan.mode);
}

/* Whether `text` is a dotted quad, by the kit's own reading. */
static int dotted_quad(const char *text)
{
    unsigned a, b, c, d;
    char end;
    return sscanf(text, "%3u.%3u.%3u.%3u%c", &a, &b, &c, &d, &end) == 4 && a < 256 && b < 256 && c < 256 && d < 256;
}

static enum verdict check_uplinks(struct outcome *out)
{
    static const char *const names[] = {"WAN1", "WISP"};
    char seen[120] = "";
    size_t used = 0;
    for (int i = 0; i < 2; ++i) {
        ifip_info info;
        memset(&info, 0, sizeof info);
        step("get_ifip_by_uiname");
        int r = get_ifip_by_uiname(names[i], &info); /* libassist takes any other than 0 for none */
        if (r == 0 && (!memchr(info.addr, 0, sizeof info.addr) || !dotted_quad(info.addr)))
            return fail(out, "%s: the address field holds no terminated dotted quad", names[i]);
        int w = snprintf(seen + used, sizeof seen - used, "%s%s %s", i ? ", " : "", names[i],
                         r == 0 ? info.addr : "none");
        if (w > 0 && used + (size_t)w < sizeof seen)
            used += (size_t)w;
    }
    return pass(out, "%s", seen);
}

static enum verdict check_interfaces(struct outcome *out)
{
    step("qv_get_if");
    /* Reduced to a yes or no at once, as the next call may reuse the record. The second pointer
       can be kept, since no further call comes before its use. */
    const int have_lan = qv_get_if(1) != NULL; /* valid only until the next call */
    const qv_if *wan = qv_get_if(2);
    if (!have_lan || !wan)
        return unreachable(out, "no record for interface %d", have_lan ? 2 : 1);
    return pass(out, "interface 2's hardware address %02x:%02x:%02x:%02x:%02x:%02x", wan->mac[0], wan->mac[1],
                wan->mac[2], wan->mac[3], wan->mac[4], wan->mac[5]);
}

/* The name is made up for this row; a record in return would mean that the lookup answers with
   something for an unknown name. */
static enum verdict check_unknown_interface(struct outcome *out)
{
    step("qv_ifname2if");
    if (qv_ifname2if("kit-none0") != NULL)
        return fail(out, "an interface nobody has (\"kit-none0\") gave a record");
    return pass(out, NULL);
}

static enum verdict check_dhcp_read(struct outcome *out)
{
    dhcp_server_cfg cfg;
    /* Cleared so that a field the call leaves out reads as 0 and not as stack content. */
    memset(&cfg, 0, sizeof cfg);
    step("get_dhcp_config");
    int r = get_dhcp_config(&cfg);
    if (r != 0)
        return fail(out, "returned %d", r);
    return pass(out, "the LAN DHCP server is %s", cfg.enable ? "on" : "off");
}

static enum verdict check_dhcp_write(struct outcome *out)
{
    dhcp_server_cfg cfg, again;
    memset(&cfg, 0, sizeof cfg);
    memset(&again, 0, sizeof again);
    step("get_dhcp_config");
    if (get_dhcp_config(&cfg) != 0)
        return unreachable(out, "get_dhcp_config failed: nothing to write back");
    step("set_dhcp_config");
    int r = set_dhcp_config(&cfg);
    step("get_dhcp_config");
    int read = get_dhcp_config(&again);
    if (r != 0)
        return fail(out, "writing back the record just read returned %d", r);
    if (read != 0 || memcmp(&cfg, &again, sizeof cfg) != 0)
        return fail(out, "the record read after the write differs from the one written");
    return pass(out, NULL);
}

#define BOTH (USER_ORVANE | USER_ASSIST)

static const struct row ROWS[] = {
    {"tavrin_lan.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_lan.h", "dump_host_alive: fills the zeroed area with 0-" KIT_TEXT(LAN_HOST_MAX) " entries packed from its start, each with its address, nothing past the area",
     "dump_host_alive", check_alive, BOTH,
     "the deny list and libassist's host information read garbage, or the call overruns their area", 0, 0},
    {"tavrin_lan.h", "dump_host_info: an alive host's entry, its address and hardware address as in the table",
     "dump_host_alive dump_host_info", check_info_known, USER_ORVANE,
     "the deny list cannot tell which listed hosts are active", 0, 0},
    {"tavrin_lan.h", "dump_host_info: negative for an address no host has", "dump_host_info", check_info_unknown,
     USER_ORVANE, "the deny list keeps hosts that are gone", 0, 0},
    {"tavrin_user_group.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_user_group.h", "register_user_group: ids for groups of 1 to " KIT_TEXT(DENY_HOSTS_MAX) " ranges; unregistered groups free their room (" KIT_TEXT(GROUP_CYCLES) " rebuilds of the deny list)",
     GROUP_CALLS, check_register, USER_ORVANE, "after some rebuilds the deny list can no longer be applied", 0, 0},
    {"tavrin_user_group.h", "add_boa_deny_ugrp, del_boa_deny_ugrp: a registered group goes on the deny list and "
                            "off again",
     GROUP_CALLS, check_deny_list, USER_ORVANE, "the web administration refuses the wrong hosts, or none", 0, 0},
    {"tavrin_user_group.h", "unregister_group: also takes a group off the deny list", GROUP_CALLS,
     check_unregister_denied, USER_ORVANE, "refused addresses linger after the deny list is switched off", 0, 0},
    {"tavrin_device.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_device.h", "get_device_version: not negative, and its text within the " KIT_TEXT(DEVICE_TEXT_SIZE) "-byte buffer",
     "get_device_version", check_version, USER_ASSIST,
     "the app shows no firmware version, or the call overruns libassist's buffer", 0, 0},
    {"tavrin_device.h", "get_update_model: not negative, and its text within the " KIT_TEXT(DEVICE_TEXT_SIZE) "-byte buffer",
     "get_update_model", check_model, USER_ASSIST, "the app shows no model, or the call overruns libassist's buffer", 0, 0},
    {"tavrin_wan.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_wan.h", "get_wan_config: 0 for the first WAN port", "get_wan_config", check_wan_config, USER_ASSIST,
     "get_ass_dev_info fails with -2", 0, 0},
    {"tavrin_wan.h", "get_ifip_by_uiname: \"WAN1\" and \"WISP\" give 0 and a terminated dotted quad, or a result "
                     "other than 0 (no address)",
     "get_ifip_by_uiname", check_uplinks, USER_ASSIST, "the app shows garbled addresses", 0, 0},
    {"tavrin_netif.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_netif.h", "qv_get_if: records for interfaces 1 and 2 (libassist reads 1's information and 2's "
                       "hardware address)",
     "qv_get_if", check_interfaces, USER_ASSIST, "the app's device information lacks two fields", 0, 0},
    {"tavrin_netif.h", "qv_ifname2if: null for a name no interface has", "qv_ifname2if", check_unknown_interface,
     USER_ROUTE, "the route facility takes a wrong interface's gateway", 0, 0},
    {"tavrin_dhcp.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_dhcp.h", "get_dhcp_config: 0 and the switch of the LAN DHCP server", "get_dhcp_config",
     check_dhcp_read, USER_ASSIST, "the assistant mode cannot switch the DHCP server", 0, 0},
    {"tavrin_dhcp.h", "set_dhcp_config: the record as read writes back with 0 and reads back the same",
     "get_dhcp_config set_dhcp_config", check_dhcp_write, USER_ASSIST,
     "the assistant mode cannot switch the DHCP server", ROW_WRITES, 0},
};

/* Gives the static table above an external name, as param_rows does for the parameter checks. */
const struct row_table router_rows = ROW_TABLE(ROWS);
