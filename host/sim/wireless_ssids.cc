// The SSID commands of the simulated wireless service (see wireless_ssids.h
// and services/wl_ssid_service.h).
#include "sim/wireless_ssids.h"

#include <cstring>

#include "services/wl_ssid_service.h"
#include "tavrin_event.h"
#include "tavrin_host.h"

namespace tavrin_sim {
namespace {

constexpr int BANDS = wireless_model::BANDS;
constexpr int SSIDS = WL_SSIDS_PER_BAND;
constexpr int BAD_REQUEST = -22;
constexpr int REFUSED = -1;
constexpr int UNREADABLE = -5;

// The whole table is one block and one file, so saving one SSID rewrites those of both bands.
struct ssid_table {
    wl_ssid_cfg ssid[BANDS][SSIDS];
};

// Holds two lists per SSID, at index kind - 1. Addresses are packed from the front, 6 bytes each,
// and `count` says how many are in use.
struct mac_lists {
    uint8_t count[BANDS][SSIDS][2]; // [.][.][kind - 1]
    uint8_t mac[BANDS][SSIDS][2][WL_MAC_LIST_BYTES];
};

// Flags kept apart from the settings: `unreadable` makes get_ssid() fail for an SSID, and
// `filter_off` records that its address filter was switched off while the lists stay as they are.
struct ssid_state {
    uint8_t unreadable[BANDS][SSIDS];
    uint8_t filter_off[BANDS][SSIDS];
    uint8_t setup_pending;
};

void init_ssids(uint8_t *data, size_t)
{
    auto *table = reinterpret_cast<ssid_table *>(data);
    for (int b = 0; b < BANDS; ++b)
        for (int n = 0; n < SSIDS; ++n)
            initial_ssid(b, n, &table->ssid[b][n]);
}

void init_zero(uint8_t *data, size_t size) { std::memset(data, 0, size); }

void init_state(uint8_t *data, size_t size)
{
    std::memset(data, 0, size);
    // First-time setup counts as pending until setup_done() or a control clears it, so a fresh or
    // reset store answers 1 to setup_get().
    reinterpret_cast<ssid_state *>(data)->setup_pending = 1;
}

const block_kind SSID_BLOCK = {"ssids", sizeof(ssid_table), init_ssids};
const block_kind LIST_BLOCK = {"mac_lists", sizeof(mac_lists), init_zero};
const block_kind STATE_BLOCK = {"ssid_state", sizeof(ssid_state), init_state};

// T must be the struct whose size `kind` names, as nothing here checks it. The result refers to
// the model's own bytes: a change to it also needs model.save() with the same kind.
template <typename T> T &stored(wireless_model &model, const block_kind &kind)
{
    return *reinterpret_cast<T *>(model.block(kind).data());
}

// A list's count as stored, held to 32 even when a stored file says more.
uint8_t &list_count(mac_lists &lists, int band, int ssid, int kind)
{
    // Returns a reference so that filter_set() can change the count in place. `kind` must have
    // passed valid_kind(), or kind - 1 would index outside the two lists.
    uint8_t &count = lists.count[band][ssid][kind - 1];
    if (count > WL_MAC_LIST_MAX)
        count = WL_MAC_LIST_MAX;
    return count;
}

// The selector of a request: band in arg 1, SSID (and kind, operation) in
// arg 2. False for a malformed one.
struct selector {
    int band;
    int ssid;
    int kind;
    int op;
};

bool select(const ipc_arg *args, selector *s)
{
    if (args[0].kind != IPC_KIND_INT || args[1].kind != IPC_KIND_INT || args[0].value >= BANDS)
        return false;
    s->band = static_cast<int>(args[0].value);
    // Argument 2 packs the SSID in its low byte, the kind in the next and the operation in the
    // third: 0x00010201 gives SSID 1, kind 2, operation 1. A value with anything above these three
    // bytes is malformed. Kind and operation are not judged here, since some commands do not use
    // them.
    s->ssid = static_cast<int>(args[1].value & 0xffu);
    s->kind = static_cast<int>((args[1].value >> 8) & 0xffu);
    s->op = static_cast<int>((args[1].value >> 16) & 0xffu);
    return s->ssid < SSIDS && (args[1].value >> 24) == 0;
}

// Gives the buffer's address only when its length is exactly `length`, so that handlers can copy
// fixed-size data without further checks; null otherwise.
uint8_t *buffer(const ipc_arg &arg, uint32_t length)
{
    if (arg.kind != IPC_KIND_BUFFER || arg.length != length || !arg.value)
        return nullptr;
    return reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(arg.value));
}

// Accepts 0, 1, 3, 4, 6, 7 and 8.
bool named_security(uint8_t code) { return code <= 8 && code != 2 && code != 5; }

// What the platform accepts from wl_set_ssid.
bool acceptable(const wl_ssid_cfg &cfg)
{
    // The memchr() tests require a terminator inside the name and key arrays, so a later string
    // read ends within them.
    return cfg.size == WL_SSID_CFG_SIZE && std::memchr(cfg.ssid, 0, sizeof cfg.ssid) &&
           std::memchr(cfg.key, 0, sizeof cfg.key) && named_security(cfg.security) && cfg.cipher <= 4;
}

void post_change(int band, int ssid)
{
    // No payload word is set, so that field stays zero, unlike in the message for a radio apply,
    // which carries the apply count.
    uint8_t message[WIFI_EVENT_SIZE] = {};
    const uint32_t words[][2] = {{NLK_GROUP_OFFSET, NLK_GROUP_WIFI},
                                 {WIFI_EVENT_KIND_OFFSET, WIFI_EVENT_KIND},
                                 {WIFI_EVENT_CODE_OFFSET, band == 0 ? WIFI_EVENT_BAND0 : WIFI_EVENT_BAND1},
                                 {WIFI_EVENT_SSID_OFFSET, static_cast<uint32_t>(ssid)}};
    for (const auto &w : words)
        std::memcpy(message + w[0], &w[1], 4);
    tavrin_host::event_post(message, sizeof message);
}

void store_ssid(wireless_model &model, int band, int ssid, const wl_ssid_cfg &cfg)
{
    stored<ssid_table>(model, SSID_BLOCK).ssid[band][ssid] = cfg;
    // Saved before the message is posted, so a receiver that asks for the SSID at once gets the
    // new settings.
    model.save(SSID_BLOCK);
    post_change(band, ssid);
}

bool valid_kind(int kind) { return kind == WL_MAC_KIND_WHITE || kind == WL_MAC_KIND_BLACK; }

int get_ssid(wireless_model &model, ipc_arg *args)
{
    selector s{};
    uint8_t *out = buffer(args[2], WL_SSID_CFG_SIZE);
    if (!select(args, &s) || !out)
        return BAD_REQUEST;
    // The caller fills in `size` before the call, and a block that declares another size is
    // refused. The test has to come before the copy, which overwrites the field.
    if (reinterpret_cast<const wl_ssid_cfg *>(out)->size != WL_SSID_CFG_SIZE)
        return REFUSED;
    if (stored<ssid_state>(model, STATE_BLOCK).unreadable[s.band][s.ssid])
        return UNREADABLE;
    std::memcpy(out, &stored<ssid_table>(model, SSID_BLOCK).ssid[s.band][s.ssid], WL_SSID_CFG_SIZE);
    return 0;
}

int set_ssid(wireless_model &model, ipc_arg *args)
{
    selector s{};
    const uint8_t *in = buffer(args[2], WL_SSID_CFG_SIZE);
    if (!select(args, &s) || !in)
        return BAD_REQUEST;
    wl_ssid_cfg cfg;
    // Works on a copy, so the block that acceptable() checks is the same one that gets stored, and
    // the client's buffer needs no particular alignment.
    std::memcpy(&cfg, in, sizeof cfg);
    if (!acceptable(cfg))
        return REFUSED;
    store_ssid(model, s.band, s.ssid, cfg);
    return 0;
}

int dump_list(wireless_model &model, ipc_arg *args)
{
    selector s{};
    if (!select(args, &s) || !valid_kind(s.kind) || args[2].kind != IPC_KIND_BUFFER || !args[2].value ||
        args[2].length > WL_MAC_LIST_BYTES)
        return BAD_REQUEST;
    uint8_t *out = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(args[2].value));
    mac_lists &lists = stored<mac_lists>(model, LIST_BLOCK);
    int count = list_count(lists, s.band, s.ssid, s.kind);
    // Returns only the whole addresses that fit: a 20-byte buffer takes 3 of them, 18 bytes, even
    // if the list is longer. The result is the number copied, so 0 means an empty list or no room,
    // and not a failure.
    if (count > static_cast<int>(args[2].length / 6))
        count = static_cast<int>(args[2].length / 6);
    std::memcpy(out, lists.mac[s.band][s.ssid][s.kind - 1], static_cast<size_t>(count) * 6);
    return count;
}

// Gives the index of an address among the first `count` entries, or -1. The zeroed slots behind
// them are not searched, so an all-zero address does not match an unused slot.
int find(const uint8_t *list, int count, const uint8_t *mac)
{
    for (int i = 0; i < count; ++i)
        if (std::memcmp(list + 6 * i, mac, 6) == 0)
            return i;
    return -1;
}

int filter_set(wireless_model &model, ipc_arg *args)
{
    selector s{};
    const uint8_t *mac = buffer(args[2], 6);
    if (!select(args, &s) || !mac)
        return BAD_REQUEST;
    // A well-formed request with an unknown kind or operation is refused as a value, with a result
    // other than that of a malformed one. Past this line kind - 1 is a valid index.
    if (!valid_kind(s.kind) || (s.op != WL_MAC_OP_ADD && s.op != WL_MAC_OP_REMOVE))
        return REFUSED;
    mac_lists &lists = stored<mac_lists>(model, LIST_BLOCK);
    // A reference into the block, as is `list`: the changes below act on the stored list directly,
    // and loading STATE_BLOCK in between does not move it.
    uint8_t &count = list_count(lists, s.band, s.ssid, s.kind);
    uint8_t *list = lists.mac[s.band][s.ssid][s.kind - 1];
    const int at = find(list, count, mac);
    if (s.op == WL_MAC_OP_ADD) {
        if (at >= 0)
            return 0; // already listed: one entry
        if (count >= WL_MAC_LIST_MAX)
            return REFUSED;
        std::memcpy(list + 6 * count, mac, 6);
        ++count;
        uint8_t &off = stored<ssid_state>(model, STATE_BLOCK).filter_off[s.band][s.ssid];
        // Adding a new address turns the filter back on after filter_off(). The state file is
        // written only when the flag changes.
        if (off) {
            off = 0;
            model.save(STATE_BLOCK);
        }
    } else {
        if (at < 0)
            return 0; // absent: nothing changes
        // With 4 addresses and `at` 1, the 4 - 1 - 1 = 2 behind it move down by one slot, 12
        // bytes. Then `count` is 3 and the freed slot 3 is zeroed, so the removed or moved address
        // does not linger there.
        std::memmove(list + 6 * at, list + 6 * (at + 1), static_cast<size_t>(count - at - 1) * 6);
        --count;
        std::memset(list + 6 * count, 0, 6);
    }
    model.save(LIST_BLOCK);
    return 0;
}

int filter_off(wireless_model &model, ipc_arg *args)
{
    // Argument 2 is a plain SSID number here and not a packed selector, so a value with kind or
    // operation bits is out of range. The buffer must have the right size, but its content is not
    // read.
    if (args[0].kind != IPC_KIND_INT || args[1].kind != IPC_KIND_INT || args[0].value >= BANDS ||
        args[1].value >= static_cast<uint32_t>(SSIDS) || !buffer(args[2], MAC_FILTER_BLOCK_SIZE))
        return BAD_REQUEST;
    stored<ssid_state>(model, STATE_BLOCK).filter_off[args[0].value][args[1].value] = 1;
    model.save(STATE_BLOCK);
    return 0;
}

int setup_get(wireless_model &model, ipc_arg *) { return setup_pending(model) ? 1 : 0; }

int setup_done(wireless_model &model, ipc_arg *)
{
    set_setup_pending(model, false);
    return 0;
}

// ---- controls ----

int ctl_put(wireless_model &model, ipc_arg *args)
{
    selector s{};
    const uint8_t *in = buffer(args[2], WL_SSID_CFG_SIZE);
    if (!select(args, &s) || !in)
        return BAD_REQUEST;
    wl_ssid_cfg cfg;
    std::memcpy(&cfg, in, sizeof cfg);
    // Stores the block without the acceptable() check, so a test can set up settings that
    // set_ssid() would refuse. The change message is still posted.
    put_ssid(model, s.band, s.ssid, cfg);
    return 0;
}

int ctl_unreadable(wireless_model &model, ipc_arg *args)
{
    selector s{};
    if (!select(args, &s) || args[2].kind != IPC_KIND_INT || args[2].value > 1)
        return BAD_REQUEST;
    set_ssid_unreadable(model, s.band, s.ssid, args[2].value == 1);
    return 0;
}

int ctl_list(wireless_model &model, ipc_arg *args)
{
    selector s{};
    // The length must be a whole number of addresses. An empty buffer may come with a null
    // address, and it clears the list.
    if (!select(args, &s) || !valid_kind(s.kind) || args[2].kind != IPC_KIND_BUFFER ||
        args[2].length > WL_MAC_LIST_BYTES || args[2].length % 6 != 0 || (args[2].length && !args[2].value))
        return BAD_REQUEST;
    set_mac_list(model, s.band, s.ssid, s.kind, reinterpret_cast<const uint8_t *>(static_cast<uintptr_t>(args[2].value)),
                 static_cast<int>(args[2].length / 6));
    return 0;
}

int ctl_setup(wireless_model &model, ipc_arg *args)
{
    // The value is in argument 2; arguments 1 and 3 are ignored.
    if (args[1].kind != IPC_KIND_INT || args[1].value > 1)
        return BAD_REQUEST;
    set_setup_pending(model, args[1].value == 1);
    return 0;
}

int ctl_fail_band(wireless_model &model, ipc_arg *args)
{
    // Argument 1 packs the band in its low byte and the count above it: 0x301 is band 1 for 3
    // requests. A count of 0 makes the failure last until it is removed.
    const uint32_t band = static_cast<uint32_t>(args[0].value) & 0xffu;
    const uint32_t count = static_cast<uint32_t>(args[0].value) >> 8;
    if (args[0].kind != IPC_KIND_INT || band >= BANDS || args[1].kind != IPC_KIND_INT ||
        args[2].kind != IPC_KIND_INT)
        return BAD_REQUEST;
    // Argument 2 is the command that is to fail and argument 3 its result, read as signed so that
    // negative results pass through; a result of 0 removes the failure.
    model.fail(args[1].value, static_cast<int32_t>(args[2].value), static_cast<int>(count),
               static_cast<int>(band));
    return 0;
}

// The handlers join the model's command table during static initialisation. The chain stops at the
// first command that is already taken, so the ones after it would stay unregistered.
const bool registered =
    add_wireless_command(WL_SSID_CMD_GET, get_ssid) && add_wireless_command(WL_SSID_CMD_SET, set_ssid) &&
    add_wireless_command(WL_SSID_CMD_DUMP, dump_list) && add_wireless_command(WL_SSID_CMD_FILTER, filter_set) &&
    add_wireless_command(WL_CMD_MAC_FILTER_OFF, filter_off) &&
    add_wireless_command(WL_SSID_CMD_SETUP_GET, setup_get) &&
    add_wireless_command(WL_SSID_CMD_SETUP_DONE, setup_done) && add_wireless_command(WL_SSID_CTL_PUT, ctl_put) &&
    add_wireless_command(WL_SSID_CTL_UNREADABLE, ctl_unreadable) &&
    add_wireless_command(WL_SSID_CTL_LIST, ctl_list) && add_wireless_command(WL_SSID_CTL_SETUP, ctl_setup) &&
    add_wireless_command(WL_SSID_CTL_FAIL_BAND, ctl_fail_band);

} // namespace

void initial_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    auto *bytes = reinterpret_cast<uint8_t *>(cfg);
    // Every byte gets a pattern that depends on band and SSID, and the known fields are then set
    // over it. Byte 1 of SSID 2 on band 1 starts as 5 + 11 + 6 + 2 = 24.
    for (size_t i = 0; i < sizeof *cfg; ++i)
        bytes[i] = static_cast<uint8_t>(i * 5 + 11 * band + 3 * ssid + 2);
    cfg->size = WL_SSID_CFG_SIZE;
    cfg->enable = ssid == 0 ? 1 : 0;
    cfg->flag_inverse = 0;
    cfg->flag_plain = 0;
    // The zeros supply the terminator, as the copies below bring only the characters; the same
    // holds for the key.
    std::memset(cfg->ssid, 0, sizeof cfg->ssid);
    const char *name = band == 0 ? "Orvane-2.4G" : "Orvane-5G";
    std::memcpy(cfg->ssid, name, std::strlen(name));
    if (ssid != 0) {
        const size_t at = std::strlen(name);
        cfg->ssid[at] = '-';
        // Adds one digit, so SSID 2 ends in "-2"; this works for numbers up to 9. SSID 0 keeps the
        // bare name.
        cfg->ssid[at + 1] = static_cast<char>('0' + ssid);
    }
    // The last two bytes are the band and the SSID, which gives each SSID an address of its own.
    const uint8_t hw[6] = {0x02, 0x4f, 0x52, 0x56, static_cast<uint8_t>(band), static_cast<uint8_t>(ssid)};
    std::memcpy(cfg->hw_addr, hw, sizeof hw);
    std::memset(cfg->key, 0, sizeof cfg->key);
    // Only the first SSID of a band starts enabled and with a key; the others start disabled, with
    // security and cipher 0.
    if (ssid == 0) {
        cfg->security = 7; // "wpa2psk"
        cfg->cipher = 3;   // "aes"
        const char *key = band == 0 ? "orvane-first-key-24" : "orvane-first-key-5";
        std::memcpy(cfg->key, key, std::strlen(key));
        cfg->key_interval = 3600;
    } else {
        cfg->security = 0;
        cfg->cipher = 0;
        cfg->key_interval = 0;
    }
}

wl_ssid_cfg stored_ssid(wireless_model &model, int band, int ssid)
{
    // Returns a copy, so later changes to the store do not show in it. Band and SSID are used as
    // indexes unchecked and must be in range.
    return stored<ssid_table>(model, SSID_BLOCK).ssid[band][ssid];
}

void put_ssid(wireless_model &model, int band, int ssid, const wl_ssid_cfg &cfg)
{
    store_ssid(model, band, ssid, cfg);
}

void set_ssid_unreadable(wireless_model &model, int band, int ssid, bool unreadable)
{
    stored<ssid_state>(model, STATE_BLOCK).unreadable[band][ssid] = unreadable ? 1 : 0;
    // Saved at once, so the flag also holds after a restart of the service.
    model.save(STATE_BLOCK);
}

void set_mac_list(wireless_model &model, int band, int ssid, int kind, const uint8_t *macs, int count)
{
    // The count is held to the range from 0 to WL_MAC_LIST_MAX: a negative one clears the list,
    // and addresses beyond the limit are dropped. Band, SSID and kind must be valid already, as
    // ctl_list() makes sure.
    if (count < 0)
        count = 0;
    if (count > WL_MAC_LIST_MAX)
        count = WL_MAC_LIST_MAX;
    mac_lists &lists = stored<mac_lists>(model, LIST_BLOCK);
    uint8_t *list = lists.mac[band][ssid][kind - 1];
    // Clears the old list first, so a shorter new one leaves no old addresses behind its end.
    std::memset(list, 0, WL_MAC_LIST_BYTES);
    // With no addresses `macs` may be null, and memcpy must not be given a null pointer even for 0
    // bytes.
    if (count)
        std::memcpy(list, macs, static_cast<size_t>(count) * 6);
    lists.count[band][ssid][kind - 1] = static_cast<uint8_t>(count);
    model.save(LIST_BLOCK);
}

int mac_list(wireless_model &model, int band, int ssid, int kind, uint8_t *out)
{
    mac_lists &lists = stored<mac_lists>(model, LIST_BLOCK);
    const int count = list_count(lists, band, ssid, kind);
    // Copies the full area whatever the count, so `out` must have room for WL_MAC_LIST_BYTES. Only
    // the first `count` addresses, the returned number, are in use.
    std::memcpy(out, lists.mac[band][ssid][kind - 1], WL_MAC_LIST_BYTES);
    return count;
}

bool mac_filter_off(wireless_model &model, int band, int ssid)
{
    return stored<ssid_state>(model, STATE_BLOCK).filter_off[band][ssid] != 0;
}

bool setup_pending(wireless_model &model) { return stored<ssid_state>(model, STATE_BLOCK).setup_pending != 0; }

void set_setup_pending(wireless_model &model, bool pending)
{
    stored<ssid_state>(model, STATE_BLOCK).setup_pending = pending ? 1 : 0;
    model.save(STATE_BLOCK);
}

} // namespace tavrin_sim
