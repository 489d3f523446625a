/*
 * Keeps a Wi-Fi schedule table in memory and mirrors it to a file. Construction loads the file if
 * its contents are consistent, otherwise the schedule starts empty. Requests reach the table
 * through the command switch, while the held bytes are set through the model's own control. Each
 * change updates the table first and then writes it out whole, so load must accept whatever the
 * other methods leave behind.
 */
#include "sim/ap_timer_model.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "stored_file.h"

namespace tavrin_sim {
namespace {

constexpr int BAD_ARGUMENT = -1;
constexpr int TABLE_FULL = -2;
constexpr int UNKNOWN_COMMAND = -1;

void *buffer_of(const ipc_arg &arg, uint32_t need)
{
    if (arg.kind != IPC_KIND_BUFFER || arg.length < need || !arg.value)
        return nullptr;
    return reinterpret_cast<void *>(static_cast<uintptr_t>(arg.value));
}

// Used records must form a gapless prefix: with window_count 2, records 0 and 1 hold indexes 0 and
// 1 and all later ones hold -1. add relies on this when it takes window_count as the next free
// slot.
bool plausible(const ap_timer_table &t)
{
    if (t.head.window_count < 0 || t.head.window_count > AP_TIMER_WINDOWS)
        return false;
    for (int i = 0; i < AP_TIMER_WINDOWS; ++i) {
        const int32_t index = t.records[i].index;
        if (index != -1 && index != i)
            return false;
        if ((index == i) != (i < t.head.window_count))
            return false;
    }
    return true;
}

} // namespace

ap_timer_model::ap_timer_model(std::string store_path)
    : service_model(AP_TIMER_PATH, BAD_ARGUMENT), store_path_(std::move(store_path))
{
    load();
}

int ap_timer_model::own_control(int32_t band, int32_t ssid, int32_t value)
{
    // The cast keeps only the low byte, so 257 is stored as 1.
    return hold(band, ssid, static_cast<uint8_t>(value)) ? 0 : BAD_ARGUMENT;
}

int ap_timer_model::request(uint32_t command, ipc_arg *args)
{
    int result = 0;
    // Checked before the dispatch, so that an injected failure leaves the table untouched.
    if (take_failure(command, -1, &result))
        return result;
    switch (command) {
    case AP_TIMER_CMD_CLEAR:
        return clear();
    case AP_TIMER_CMD_ADD:
        return add(args[0]);
    case AP_TIMER_CMD_READ:
        return read(args[1]);
    default:
        return UNKNOWN_COMMAND;
    }
}

bool ap_timer_model::hold(int band, int ssid, uint8_t value)
{
    if (band < 0 || band >= AP_TIMER_BANDS || ssid < 0 || ssid >= AP_TIMER_SSIDS_PER_BAND)
        return false;
    table_.head.ssid_held[band][ssid] = value;
    store();
    return true;
}

void ap_timer_model::clear_state()
{
    empty(table_);
    std::remove(store_path_.c_str());
}

void ap_timer_model::empty(ap_timer_table &table)
{
    std::memset(&table, 0, sizeof table);
    // Zero is a valid index, so a zeroed record 0 would look used and plausible would reject the
    // stored table.
    for (ap_timer_record &r : table.records)
        r.index = -1;
}

int ap_timer_model::clear()
{
    // Without windows the schedule holds no SSID off either.
    empty(table_);
    store();
    return 0;
}

int ap_timer_model::add(const ipc_arg &arg)
{
    const auto *entry = static_cast<const ap_timer_entry *>(buffer_of(arg, sizeof(ap_timer_entry)));
    if (!entry)
        return BAD_ARGUMENT;
    const int i = table_.head.window_count;
    if (i >= AP_TIMER_WINDOWS)
        return TABLE_FULL;
    ap_timer_record &r = table_.records[i];
    std::memset(&r, 0, sizeof r);
    r.window.flags = entry->enable ? TIME_UNION_ENABLED : 0;
    // The entry lists Monday first; the window's mask has Sunday at bit 0.
    for (int d = 0; d < 7; ++d)
        if (entry->days[d])
            r.window.week_mask |= static_cast<uint8_t>(1u << ((d + 1) % 7));
    r.window.start_hour = entry->start_hour;
    r.window.start_min = entry->start_min;
    r.window.end_hour = entry->end_hour;
    r.window.end_min = entry->end_min;
    r.index = i;
    table_.head.window_count = i + 1;
    store();
    return 0;
}

int ap_timer_model::read(ipc_arg &arg) const
{
    void *out = buffer_of(arg, sizeof(ap_timer_table));
    if (!out)
        return BAD_ARGUMENT;
    std::memcpy(out, &table_, sizeof table_);
    return 0;
}

void ap_timer_model::load()
{
    empty(table_);
    // Read into a local copy, so a rejected file leaves the empty table in place.
    ap_timer_table loaded{};
    if (read_stored(store_path_, &loaded, sizeof loaded) && plausible(loaded))
        table_ = loaded;
}

void ap_timer_model::store() const { write_stored(store_path_, &table_, sizeof table_); }

} // namespace tavrin_sim
