// Host controls of the interfaces, the uplinks, the device texts and the
// failures on request.
#include <cstdio>
#include <cstring>

#include "lan_state.h"
#include "tavrin_host_lan.h"

namespace tavrin_host {
namespace {

using tavrin_sim::lan_lock;
using tavrin_sim::lan_state;

net_interface from_slot(const tavrin_sim::sim_interface &slot)
{
    net_interface i;
    i.number = slot.number;
    i.name.assign(slot.name, strnlen(slot.name, sizeof slot.name));
    i.record = slot.record;
    return i;
}

// Returns a pointer into the shared state, so the caller must already hold the lock; null for any
// other name.
tavrin_sim::sim_uplink *uplink_slot(tavrin_sim::sim_lan_state &s, const std::string &ui_name)
{
    if (ui_name == "WAN1")
        return &s.wan1;
    if (ui_name == "WISP")
        return &s.wisp;
    return nullptr;
}

// `field` lies in the shared state; callers form the reference before the lock, but its bytes are
// touched only under it. The text must be shorter than the field, which leaves at least one zero
// byte at its end.
int set_text(char (&field)[DEVICE_TEXT_SIZE], const std::string &text)
{
    if (text.size() >= sizeof field)
        return -1;
    lan_lock lock;
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size());
    return 0;
}

} // namespace

std::vector<net_interface> interfaces()
{
    lan_lock lock;
    std::vector<net_interface> out;
    for (const auto &slot : lan_state().interfaces)
        if (slot.number > 0)
            out.push_back(from_slot(slot));
    // Slots are reused, so their order says nothing about the numbers.
    for (size_t a = 1; a < out.size(); ++a) // few: insertion sort by number
        for (size_t b = a; b > 0 && out[b - 1].number > out[b].number; --b)
            std::swap(out[b - 1], out[b]);
    return out;
}

// Adds or replaces an interface, keeping both number and name unique. Returns -1 for a bad number
// or a name over 15 bytes, and -2 when no slot is left.
int interface_set(const net_interface &i)
{
    if (i.number <= 0 || i.name.empty() || i.name.size() >= sizeof tavrin_sim::sim_interface::name)
        return -1;
    lan_lock lock;
    tavrin_sim::sim_lan_state &s = lan_state();
    tavrin_sim::sim_interface *target = nullptr;
    // If eth0 is number 2 and is now set as number 5, slot 2's number becomes 0 and the new record
    // can go there. If number 5 already has a slot, that one is reused.
    for (auto &slot : s.interfaces) {
        if (slot.number > 0 && slot.number != i.number &&
            std::strncmp(slot.name, i.name.c_str(), sizeof slot.name) == 0)
            slot.number = 0; // the name moves to this number
        if (slot.number == i.number)
            target = &slot;
    }
    // Only when the number is new: takes the first free slot.
    for (auto &slot : s.interfaces)
        if (!target && slot.number <= 0)
            target = &slot;
    if (!target)
        return -2;
    // Clearing first leaves the shorter name terminated.
    std::memset(target, 0, sizeof *target);
    target->number = i.number;
    std::memcpy(target->name, i.name.data(), i.name.size());
    target->record = i.record;
    return 0;
}

// A name too long for the field never matches, rather than being compared on its first 16 bytes
// only.
bool interface_by_name(const std::string &name, net_interface *out)
{
    lan_lock lock;
    for (const auto &slot : lan_state().interfaces)
        if (slot.number > 0 && std::strncmp(slot.name, name.c_str(), sizeof slot.name) == 0 &&
            name.size() < sizeof slot.name) {
            *out = from_slot(slot);
            return true;
        }
    return false;
}

int interface_remove(int number)
{
    lan_lock lock;
    // Free slots hold number 0, so without the test for a positive number a call with 0 would
    // match one and report success.
    for (auto &slot : lan_state().interfaces)
        if (number > 0 && slot.number == number) {
            std::memset(&slot, 0, sizeof slot);
            return 0;
        }
    return -1;
}

int wan_mode()
{
    lan_lock lock;
    return lan_state().wan_mode;
}

void wan_set_mode(int mode)
{
    lan_lock lock;
    lan_state().wan_mode = mode;
}

bool uplink(const std::string &ui_name, ifip_info *out)
{
    lan_lock lock;
    const tavrin_sim::sim_uplink *u = uplink_slot(lan_state(), ui_name);
    if (!u || !u->present)
        return false;
    *out = u->info;
    return true;
}

// A null `info` takes the uplink away: the slot is zeroed, so `present` is 0 and uplink() returns
// false.
int uplink_set(const std::string &ui_name, const ifip_info *info)
{
    lan_lock lock;
    tavrin_sim::sim_uplink *u = uplink_slot(lan_state(), ui_name);
    if (!u)
        return -1;
    std::memset(u, 0, sizeof *u);
    if (info) {
        u->present = 1;
        u->info = *info;
    }
    return 0;
}

std::string device_version()
{
    lan_lock lock;
    const auto &t = lan_state().device_version;
    return std::string(t, strnlen(t, sizeof t));
}

std::string update_model()
{
    lan_lock lock;
    const auto &t = lan_state().update_model;
    return std::string(t, strnlen(t, sizeof t));
}

int device_set_version(const std::string &text) { return set_text(lan_state().device_version, text); }
int device_set_model(const std::string &text) { return set_text(lan_state().update_model, text); }

// Sets, replaces or, with result 0, removes the failure of one call. Removing one that does not
// exist also returns 0.
int platform_fail(const std::string &call, int result, int times)
{
    if (call.empty() || call.size() >= sizeof tavrin_sim::sim_failure::call)
        return -1;
    lan_lock lock;
    tavrin_sim::sim_failure *free_slot = nullptr;
    for (auto &f : lan_state().failures) {
        // The old rule is wiped before the result is looked at, and its slot becomes the first
        // choice. Replacing a rule therefore works even when all slots are taken; only a new call
        // can fail for lack of room.
        if (std::strncmp(f.call, call.c_str(), sizeof f.call) == 0) {
            std::memset(&f, 0, sizeof f);
            free_slot = &f;
        }
        if (!free_slot && f.call[0] == '\0')
            free_slot = &f;
    }
    if (result == 0)
        return 0;
    if (!free_slot)
        return -1;
    // The slot is all zeros and the name shorter than the field, so it stays terminated.
    std::memcpy(free_slot->call, call.data(), call.size());
    free_slot->result = result;
    free_slot->times = times;
    return 0;
}

// lan_failure() counts `times` down in place, so a limited failure shows the calls it has left,
// and a used-up one is gone.
std::vector<failure_switch> platform_failures()
{
    lan_lock lock;
    std::vector<failure_switch> out;
    for (const auto &f : lan_state().failures)
        if (f.call[0] != '\0')
            out.push_back({std::string(f.call, strnlen(f.call, sizeof f.call)), f.result, f.times});
    return out;
}

} // namespace tavrin_host
