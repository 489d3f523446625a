// The platform's user groups and the web administration's deny list on
// nftables: the registry lives in the run directory (group_registry.h);
// each change of the deny list writes the platform's table anew through
// `nft -f -` (nft_text.h), and the table is there exactly while a group is
// on the list. A change that nft refuses changes nothing and fails.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "child_run.h"
#include "file_io.h"
#include "group_registry.h"
#include "linux_config.h"
#include "nft_text.h"
#include "tavrin_user_group.h"

namespace tavrin_linux {
namespace {

constexpr int NFT_TIME_LIMIT_MS = 3000;

// The registry under its lock; allocated (34 KiB) for the call.
struct open_registry {
    int lock_fd;
    char path[256];
    group_registry data;
};

open_registry *registry_open(const linux_config &c)
{
    open_registry *r = static_cast<open_registry *>(malloc(sizeof(open_registry)));
    if (!r)
        return nullptr;
    char lock_path[256];
    if (own_dir(c.run_dir) != 0 || !join_path(r->path, sizeof r->path, c.run_dir, "user_groups") ||
        !join_path(lock_path, sizeof lock_path, c.run_dir, "user_groups.lock") ||
        (r->lock_fd = lock_file(lock_path)) < 0) {
        free(r);
        return nullptr;
    }
    char *bytes = static_cast<char *>(malloc(sizeof(group_registry) + 1));
    const ssize_t n = bytes ? read_small_file(r->path, bytes, sizeof(group_registry) + 1) : -1;
    group_registry_parse(bytes, n > 0 ? static_cast<size_t>(n) : 0, &r->data);
    free(bytes);
    return r;
}

// Saves the registry when `save` and releases it; `result` passes through,
// -1 when the save failed.
int registry_close(open_registry *r, bool save, int result)
{
    if (save && write_file_atomic(r->path, &r->data, sizeof r->data, 0600) != 0)
        result = -1;
    close(r->lock_fd);
    free(r);
    return result;
}

group_record *find(group_registry &g, int id)
{
    if (id < 0)
        return nullptr;
    for (group_record &rec : g.groups)
        if (rec.id == id)
            return &rec;
    return nullptr;
}

// Writes the deny list of the registry into the kernel. 0, or -1 when nft
// could not be run or refused the text.
int apply_deny_list(const linux_config &c, const group_registry &g)
{
    nft_group groups[GROUP_MAX];
    size_t count = 0;
    for (const group_record &rec : g.groups)
        if (rec.id >= 0 && rec.denied)
            groups[count++] = nft_group{rec.id, rec.count, rec.entries};
    const size_t room = nft_text_room(count);
    char *text = static_cast<char *>(malloc(room));
    if (!text)
        return -1;
    const int length = nft_ruleset_text(groups, count, c.webadmin_ports, c.webadmin_port_count, text, room);
    int result = -1;
    if (length > 0) {
        const char *const argv[] = {c.nft, "-f", "-", nullptr};
        result = child_run(argv, text, static_cast<size_t>(length), NFT_TIME_LIMIT_MS) == 0 ? 0 : -1;
    }
    free(text);
    return result;
}

// Puts group `id` on the deny list (on = true) or takes it off, in the
// registry and the kernel together.
int set_denied(int id, bool on, int missing)
{
    const linux_config *c = config();
    if (!c)
        return -1;
    open_registry *r = registry_open(*c);
    if (!r)
        return -1;
    group_record *rec = find(r->data, id);
    if (!rec || (!on && !rec->denied))
        return registry_close(r, false, missing);
    if (on && rec->denied)
        return registry_close(r, false, 0);
    rec->denied = on ? 1 : 0;
    if (apply_deny_list(*c, r->data) != 0)
        return registry_close(r, false, -2);
    return registry_close(r, true, 0);
}

} // namespace
} // namespace tavrin_linux

using namespace tavrin_linux;

extern "C" int register_user_group(const char *name, int count, const ugrp_entry *entries)
{
    const linux_config *c = config();
    if (!name || !entries || count < 1 || count > static_cast<int>(UGRP_ENTRY_MAX) || !c ||
        strnlen(name, UGRP_NAME_MAX) >= UGRP_NAME_MAX)
        return -1;
    nft_group check{0, static_cast<uint32_t>(count), entries};
    open_registry *r = registry_open(*c);
    if (!r)
        return -1;
    // A range whose first address lies after its last is refused here, not
    // when the group goes on the deny list.
    char *text = static_cast<char *>(malloc(nft_text_room(1)));
    const bool ranges_ok = text && nft_ruleset_text(&check, 1, c->webadmin_ports, 1, text, nft_text_room(1)) > 0;
    free(text);
    if (!ranges_ok)
        return registry_close(r, false, -1);
    group_record *slot = nullptr;
    for (group_record &rec : r->data.groups)
        if (rec.id < 0 && !slot)
            slot = &rec;
    if (!slot)
        return registry_close(r, false, -2); // the registry is full
    memset(slot, 0, sizeof *slot);
    slot->id = r->data.next_id;
    r->data.next_id = r->data.next_id == 0x7fffffff ? 0 : r->data.next_id + 1;
    while (find(r->data, r->data.next_id)) // after a wrap, an id still in use is passed over
        r->data.next_id = r->data.next_id == 0x7fffffff ? 0 : r->data.next_id + 1;
    slot->count = static_cast<uint32_t>(count);
    memcpy(slot->name, name, strlen(name));
    memcpy(slot->entries, entries, sizeof *entries * static_cast<size_t>(count));
    const int id = slot->id;
    return registry_close(r, true, id);
}

extern "C" int add_boa_deny_ugrp(int id) { return set_denied(id, true, -1); }

extern "C" int del_boa_deny_ugrp(int id) { return set_denied(id, false, -1); }

extern "C" int unregister_group(int kind, int id)
{
    const linux_config *c = config();
    if (kind != 0 || !c)
        return -1;
    open_registry *r = registry_open(*c);
    if (!r)
        return -1;
    group_record *rec = find(r->data, id);
    if (!rec)
        return registry_close(r, false, -1);
    if (rec->denied) {
        rec->denied = 0;
        if (apply_deny_list(*c, r->data) != 0)
            return registry_close(r, false, -2);
    }
    memset(rec, 0, sizeof *rec);
    rec->id = -1;
    return registry_close(r, true, 0);
}
