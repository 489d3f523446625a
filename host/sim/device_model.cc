/*
 * Answers one command by checking its buffer, putting a copy in a ring and writing the whole ring
 * to a file. The base class's handle() leads to request(), and its reset() to clear_state(). The
 * tavrin_host functions at the end read the file afresh on each call, so they need no model in
 * their own process.
 */
#include "sim/device_model.h"

#include <unistd.h>

#include <cstring>
#include <utility>

#include "stored_file.h"
#include "tavrin_host_system.h"

namespace tavrin_sim {
namespace {

constexpr int BAD_REQUEST = -22;

} // namespace

device_model::device_model(std::string store_path)
    : service_model(DEVICES_PATH, BAD_REQUEST), store_path_(std::move(store_path))
{
    read_stored(store_path_, &store_, sizeof store_); // missing: no records yet
}

int device_model::request(uint32_t command, ipc_arg *args)
{
    if (command != DEVICE_CMD_T5_INFO)
        return BAD_REQUEST;
    // The record is kept before a chosen failure is looked up, so an injected result 5 still
    // leaves a new record. A malformed request uses up no failure.
    const int taken = take(args);
    int chosen = 0;
    if (taken == 0 && take_failure(command, -1, &chosen))
        return chosen;
    return taken;
}

// Keeps the record of a well-formed request: the 16-byte buffer, then two
// integers 0.
int device_model::take(const ipc_arg *args)
{
    if (args[0].kind != IPC_KIND_BUFFER || args[0].length != sizeof(t5_info) || !args[0].value ||
        args[1].kind != IPC_KIND_INT || args[2].kind != IPC_KIND_INT)
        return BAD_REQUEST;
    t5_info record;
    std::memcpy(&record, reinterpret_cast<const void *>(static_cast<uintptr_t>(args[0].value)), sizeof record);
    // With total 9 the record goes to slot 1 and replaces record 1.
    store_.records[store_.total % DEVICE_RECORDS_KEPT] = record;
    ++store_.total;
    write_stored(store_path_, &store_, sizeof store_);
    return 0;
}

void device_model::clear_state()
{
    store_ = device_store{};
    unlink(store_path_.c_str());
}

} // namespace tavrin_sim

namespace tavrin_host {

std::vector<device_record> device_records()
{
    tavrin_sim::device_store s{};
    tavrin_sim::read_stored(tavrin_sim::DEVICE_STORE, &s, sizeof s);
    std::vector<device_record> out;
    const uint32_t kept = s.total < tavrin_sim::DEVICE_RECORDS_KEPT ? s.total : tavrin_sim::DEVICE_RECORDS_KEPT;
    // Oldest first: total 10 keeps 8, so n runs from 2 to 9 and reads slots 2 to 7, then 0 and 1.
    for (uint32_t n = s.total - kept; n < s.total; ++n) {
        const t5_info &r = s.records[n % tavrin_sim::DEVICE_RECORDS_KEPT];
        device_record d{};
        std::memcpy(d.mac, r.mac, sizeof d.mac);
        d.info_a = r.info_a;
        d.info_b = r.info_b;
        out.push_back(d);
    }
    return out;
}

uint32_t device_records_total()
{
    tavrin_sim::device_store s{};
    tavrin_sim::read_stored(tavrin_sim::DEVICE_STORE, &s, sizeof s);
    return s.total;
}

} // namespace tavrin_host
