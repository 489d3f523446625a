/*
 * Answers wireless requests by finding the command in one table and running its handler on the
 * state kept in memory, whose records are what each band's hostapd is made to run. Handlers that
 * write a radio block or SSID store it first, apply it, and put the old one back when that fails.
 * Handlers that read start from the kept record and lay hostapd's report over it. wireless_start
 * has to run before any request or tick, since it sets the settings pointer and the child handles;
 * the tick restarts a lost hostapd, and stopping wipes the state.
 */
#include "wireless_service.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "bss_config.h"
#include "ctrl_client.h"
#include "file_io.h"
#include "radio_plan.h"
#include "secret_wipe.h"
#include "service_loop.h"
#include "services/wl_apply.h"
#include "services/wl_ssid_service.h"
#include "tavrin_event.h"
#include "tavrin_util.h"

namespace radio {
namespace {

// Kept as the first field of the state file. A file with another number is dropped and overwritten
// by a fresh first state, keys included, so raising it resets the router's wireless settings.
constexpr uint32_t STATE_VERSION = 1;
// For arguments that do not decode, found before any state is touched. REFUSED is for a request
// that decoded but whose values, or whose run in hostapd, failed.
constexpr int BAD_REQUEST = -22;
constexpr int REFUSED = -1;
constexpr int UNREADABLE = -5;
constexpr int RETRY_MS = 10000;

const char *const BAND_NAMES[BANDS] = {"2.4G", "5G"};

// Loading reads into this, not into the live state, so a file that is not
// ours leaves the first state in place.
wireless_state g_loaded;

band_records records_of(wireless_service *w, int band)
{
    // A view of the live records, not a snapshot: a handler changes the state first, and the next
    // apply then sees the new values, or the old ones after an undo.
    return band_records{w->state.ssid[band], w->state.lists[band], &w->state.radio[band]};
}

bool state_path(const wireless_service *w, char *out, size_t cap)
{
    // The 16 bytes callers add to PATH_MAX_LEN take the slash, the 8 letters of the name and the
    // final null.
    return tavrin_linux::join_path(out, cap, w->settings->state_dir, "wireless");
}

bool save(wireless_service *w)
{
    // The struct goes out as raw bytes, so a change of layout needs a new STATE_VERSION: the
    // length test at loading misses a change that keeps the size. The modes 0700 and 0600 matter
    // because the records hold keys.
    char path[PATH_MAX_LEN + 16];
    return tavrin_linux::own_dir(w->settings->state_dir, 0700) == 0 && state_path(w, path, sizeof path) &&
           (tavrin_linux::write_file_atomic(path, &w->state, sizeof w->state, 0600) == 0);
}

// The Wi-Fi change message (tavrin_event.h) through the platform's one-shot
// post: its payload starts at message byte 12.
void post_change(int band, uint32_t payload, uint32_t ssid)
{
    // The offsets count from the start of the message while body begins at byte 12, hence the
    // subtraction: a word at offset 16 lands at body[4]. Bytes between the words go out as zero.
    uint8_t body[WIFI_EVENT_SIZE - MSG_ONCE_PAYLOAD_OFFSET] = {};
    const uint32_t words[][2] = {{WIFI_EVENT_KIND_OFFSET, WIFI_EVENT_KIND},
                                 {WIFI_EVENT_CODE_OFFSET, band == 0 ? WIFI_EVENT_BAND0 : WIFI_EVENT_BAND1},
                                 {WIFI_EVENT_PAYLOAD_OFFSET, payload},
                                 {WIFI_EVENT_SSID_OFFSET, ssid}};
    for (const auto &word : words)
        memcpy(body + word[0] - MSG_ONCE_PAYLOAD_OFFSET, &word[1], 4);
    msg_send_once(NLK_GROUP_WIFI, body, sizeof body);
}

// Runs whatever the state holds for the band at this moment, so the record must be stored before
// the call. Nonzero means failure.
int apply(wireless_service *w, int band) { return band_apply(*w->settings, &w->band[band], records_of(w, band)); }

int band_of(const ipc_arg *args)
{
    // int_arg comes first because the range tests need band to be set. An undecodable argument and
    // a band out of range both give -1.
    int32_t band;
    return int_arg(args, 0, &band) && band >= 0 && band < BANDS ? band : -1;
}

// Band in argument 1; SSID, kind and operation packed in argument 2.
struct selector {
    int band, ssid, kind, op;
};

bool select(const ipc_arg *args, selector *s)
{
    // For example 0x00010203 gives SSID 3, kind 2, operation 1. Only the SSID is range-checked
    // here; kind and operation are left to the handlers that use them.
    int32_t packed;
    s->band = band_of(args);
    if (s->band < 0 || !int_arg(args, 1, &packed))
        return false;
    // Unsigned, so that the shifts bring in zeros. A negative argument has its top bit set and
    // fails the top-byte test below.
    const uint32_t v = static_cast<uint32_t>(packed);
    s->ssid = static_cast<int>(v & 0xffu);
    s->kind = static_cast<int>((v >> 8) & 0xffu);
    s->op = static_cast<int>((v >> 16) & 0xffu);
    return s->ssid < SSIDS && (v >> 24) == 0;
}

// list_dump uses kind - 1 as an array index, so this test has to come before it.
bool kind_valid(int kind) { return kind == WL_MAC_KIND_WHITE || kind == WL_MAC_KIND_BLACK; }

// Whether SSID n's BSS runs now (its band's hostapd answers and lists it).
bool bss_present(wireless_service *w, int band, int n, const hostapd_status &status)
{
    char ifname[IFNAME_LEN];
    bss_ifname(*w->settings, band, n, ifname);
    for (int i = 0; i < status.bss_count; ++i)
        if (strcmp(status.bss[i].ifname, ifname) == 0)
            return true;
    return false;
}

// SSID n of the band as it runs: the record kept, with what hostapd reports
// of the BSS put over it.
int read_ssid(wireless_service *w, int band, int n, wl_ssid_cfg *out)
{
    *out = w->state.ssid[band][n];
    // A band that is down on purpose is described fully by its record, so that is a good answer;
    // only a band that should run and does not is unreadable.
    const band_records r = records_of(w, band);
    if (!band_running(&w->band[band]))
        return band_wanted(*w->settings, band, r) ? UNREADABLE : 0;
    hostapd_status status;
    if (band_status(*w->settings, band, &status) != 0)
        return UNREADABLE;
    const bool present = bss_present(w, band, n, status);
    // SSID 0 is the interface and always listed; whether it beacons is the
    // record's (hostapd does not report start_disabled).
    if (n > 0)
        out->enable = present ? 1 : 0;
    // With no BSS there is no running configuration to ask for: the other settings stay as kept.
    if (!present)
        return 0;
    char reply[CTRL_REPLY_MAX + 1];
    hostapd_config running;
    const int length = hostapd_call(*w->settings, band, n, "GET_CONFIG", reply, sizeof reply);
    if (length < 0 || parse_hostapd_config(reply, static_cast<size_t>(length), &running) != 0)
        return UNREADABLE;
    bss_overlay(running, out);
    return 0;
}

int band_query(wireless_service *w, ipc_arg *args)
{
    // A bad band is answered 0 here, like a band without an interface name, and not BAD_REQUEST.
    const int band = band_of(args);
    return band >= 0 && w->settings->band_iface[band][0] ? 1 : 0;
}

int radio_read(wireless_service *w, ipc_arg *args)
{
    const int band = band_of(args);
    auto *out = static_cast<wl_radio_cfg *>(buffer_arg(args, 1, sizeof(wl_radio_cfg)));
    if (band < 0 || !out)
        return BAD_REQUEST;
    // The whole block is copied first, so fields that hostapd's status does not replace come back
    // as they were written.
    const wl_radio_cfg &kept = w->state.radio[band];
    memcpy(out, &kept, sizeof kept);
    if (!band_wanted(*w->settings, band, records_of(w, band)))
        return 0;
    hostapd_status status;
    if (!band_running(&w->band[band]) || band_status(*w->settings, band, &status) != 0) {
        out->radio_on = 0; // to run, and not running
        return 0;
    }
    // Any state but "DISABLED" counts as on, including those hostapd passes through while
    // starting.
    out->radio_on = strcmp(status.state, "DISABLED") == 0 ? 0 : 1;
    const uint8_t running = static_cast<uint8_t>(status.channel);
    // A kept channel of 0 asks for the automatic one. If automatic_channel gives 6, then kept 0
    // and running 6 reads back as 0, but running 11 reads back as 11; aux_value has the real
    // channel in both cases.
    out->channel = kept.channel == 0 && running == automatic_channel(band) ? 0 : running;
    out->aux_value = running;
    out->bandwidth_code = reported_bandwidth(kept.bandwidth_code, running_width(status));
    return 0;
}

int radio_write(wireless_service *w, ipc_arg *args)
{
    const int band = band_of(args);
    const auto *in = static_cast<const wl_radio_cfg *>(buffer_arg(args, 1, sizeof(wl_radio_cfg)));
    if (band < 0 || !in)
        return BAD_REQUEST;
    // Made only for its return code, which rejects a channel or bandwidth before the state
    // changes.
    radio_plan plan;
    if (in->radio_on > 1 || radio_plan_make(band, in->channel, in->bandwidth_code, &plan) != 0)
        return REFUSED;
    // Static keeps this large block off the stack; calls must therefore not overlap.
    static wl_radio_cfg old;
    old = w->state.radio[band];
    // Compared before the record is overwritten. An unchanged block is still applied, but is not
    // counted, saved or announced.
    const bool changed = memcmp(&old, in, sizeof old) != 0;
    w->state.radio[band] = *in;
    if (apply(w, band) != 0) {
        // The failed attempt may have disturbed hostapd, so the old record is applied again. The
        // answer is a refusal whether or not that works.
        w->state.radio[band] = old;
        apply(w, band);
        return REFUSED;
    }
    if (changed) {
        // Counted before saving, so the file and the event carry the same number.
        ++w->state.applies[band];
        save(w);
        post_change(band, w->state.applies[band], 0);
    }
    return 0;
}

int defer_period(wireless_service *w, ipc_arg *args)
{
    const int band = band_of(args);
    int32_t period;
    if (band < 0 || !int_arg(args, 1, &period) || period <= 0)
        return BAD_REQUEST;
    // Only stored: no handler here waits for it.
    w->state.defer_period[band] = period;
    save(w);
    return 0;
}

int apply_now(wireless_service *w, ipc_arg *args)
{
    const int band = band_of(args);
    if (band < 0)
        return BAD_REQUEST;
    // Unlike radio_write, this counts and announces each success, even when no record changed.
    if (apply(w, band) != 0)
        return REFUSED;
    ++w->state.applies[band];
    save(w);
    post_change(band, w->state.applies[band], 0);
    return 0;
}

int ssid_get(wireless_service *w, ipc_arg *args)
{
    selector s;
    auto *out = static_cast<wl_ssid_cfg *>(buffer_arg(args, 2, WL_SSID_CFG_SIZE));
    if (!select(args, &s) || !out)
        return BAD_REQUEST;
    // The caller fills in size before the call; a record of another layout is refused before
    // anything is written to it.
    if (out->size != WL_SSID_CFG_SIZE)
        return REFUSED;
    // Read into a local copy first, so a failed read leaves the caller's buffer as it was. The
    // copy can hold a key, hence the wipe on both outcomes.
    wl_ssid_cfg cfg;
    const int r = read_ssid(w, s.band, s.ssid, &cfg);
    if (r == 0)
        *out = cfg;
    secret_wipe(&cfg, sizeof cfg);
    return r;
}

int ssid_set(wireless_service *w, ipc_arg *args)
{
    selector s;
    const auto *in = static_cast<const wl_ssid_cfg *>(buffer_arg(args, 2, WL_SSID_CFG_SIZE));
    if (!select(args, &s) || !in)
        return BAD_REQUEST;
    if (bss_check(*in) != 0)
        return REFUSED;
    wl_ssid_cfg &kept = w->state.ssid[s.band][s.ssid];
    // Holds the former key. From here on the function has one exit, so that the wipe at the end is
    // not skipped.
    wl_ssid_cfg old = kept;
    const bool changed = memcmp(&old, in, sizeof old) != 0;
    kept = *in;
    int result = 0;
    if (apply(w, s.band) != 0) {
        kept = old;
        apply(w, s.band);
        result = REFUSED;
    } else if (changed) {
        // The event names the SSID with a payload of 0; radio changes send their count and SSID 0
        // instead.
        save(w);
        post_change(s.band, 0, static_cast<uint32_t>(s.ssid));
    }
    secret_wipe(&old, sizeof old);
    return result;
}

// The list of `kind` as it runs: hostapd's list while it is the one in force
// on a running BSS, else the one kept.
int list_dump(wireless_service *w, ipc_arg *args)
{
    selector s;
    // Tested by hand because the buffer may have any length up to the full list.
    if (!select(args, &s) || !kind_valid(s.kind) || args[2].kind != IPC_KIND_BUFFER || !args[2].value ||
        args[2].length > WL_MAC_LIST_BYTES)
        return BAD_REQUEST;
    auto *out = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(args[2].value));
    // Whole addresses only: a 20-byte buffer has room for 3.
    const int room = static_cast<int>(args[2].length / 6);
    const mac_lists &kept = w->state.lists[s.band][s.ssid];
    // Only the list in force can be asked of hostapd; the other one exists just in the record.
    const acl_plan plan = acl_plan_of(kept);
    hostapd_status status;
    if (plan.kind == s.kind && band_running(&w->band[s.band]) && band_status(*w->settings, s.band, &status) == 0 &&
        bss_present(w, s.band, s.ssid, status)) {
        char reply[CTRL_REPLY_MAX + 1];
        const int length = hostapd_call(*w->settings, s.band, s.ssid,
                                        s.kind == WL_MAC_KIND_WHITE ? "ACCEPT_ACL SHOW" : "DENY_ACL SHOW", reply,
                                        sizeof reply);
        uint8_t running[WL_MAC_LIST_MAX][6];
        const int count = length < 0 ? -1 : parse_acl_show(reply, static_cast<size_t>(length), running, WL_MAC_LIST_MAX);
        if (count < 0)
            return UNREADABLE;
        // A short buffer cuts the list without an error: 10 addresses and 36 bytes give 6, and the
        // answer is the number copied.
        const int n = count < room ? count : room;
        memcpy(out, running, static_cast<size_t>(n) * 6);
        return n;
    }
    const mac_list &list = kept.list[s.kind - 1];
    const int n = list.count < room ? list.count : room;
    memcpy(out, list.mac, static_cast<size_t>(n) * 6);
    return n;
}

// After a change of SSID n's lists: the files for hostapd's next start and,
// while the BSS runs, its access control now.
int lists_changed(wireless_service *w, int band, int n)
{
    // The files come first, so a band that is down already has its lists waiting when this returns
    // 0 below.
    const mac_lists &lists = w->state.lists[band][n];
    if (!write_mac_files(*w->settings, band, n, lists))
        return -1;
    hostapd_status status;
    if (!band_running(&w->band[band]) || band_status(*w->settings, band, &status) != 0 ||
        !bss_present(w, band, n, status))
        return 0;
    return bss_sync_acl(*w->settings, band, n, lists);
}

int list_change(wireless_service *w, ipc_arg *args)
{
    selector s;
    const auto *mac = static_cast<const uint8_t *>(buffer_arg(args, 2, 6));
    if (!select(args, &s) || !mac)
        return BAD_REQUEST;
    mac_lists &lists = w->state.lists[s.band][s.ssid];
    // mac_list_change edits in place, so the undo needs this copy.
    const mac_lists old = lists;
    if (mac_list_change(&lists, s.op, s.kind, mac) != 0)
        return REFUSED;
    // Nothing changed, so files, hostapd and the saved state are left alone.
    if (memcmp(&old, &lists, sizeof old) == 0)
        return 0;
    if (lists_changed(w, s.band, s.ssid) != 0) {
        lists = old;
        // The files may already hold the new lists, so they are written again from the old ones.
        lists_changed(w, s.band, s.ssid);
        return REFUSED;
    }
    save(w);
    return 0;
}

int filter_off(wireless_service *w, ipc_arg *args)
{
    const int band = band_of(args);
    int32_t n;
    // The third argument must be a block of the right size, but its contents are not read.
    if (band < 0 || !int_arg(args, 1, &n) || n < 0 || n >= SSIDS || !buffer_arg(args, 2, MAC_FILTER_BLOCK_SIZE))
        return BAD_REQUEST;
    // There is no undo here: the emptied lists stay and are saved even if hostapd did not take
    // them, and only the answer tells.
    memset(&w->state.lists[band][n], 0, sizeof w->state.lists[band][n]);
    const int r = lists_changed(w, band, n);
    save(w);
    return r == 0 ? 0 : REFUSED;
}

struct command_row {
    uint32_t command;
    int (*run)(wireless_service *, ipc_arg *);
};

// A new command needs a handler and a row here; wireless_request searches the rows in order.
const command_row COMMANDS[] = {
    {WL_CMD_BAND_QUERY, band_query},
    {WL_CMD_RADIO_READ, radio_read},
    {WL_CMD_RADIO_WRITE, radio_write},
    {WL_CMD_DEFER_PERIOD, defer_period},
    {WL_CMD_APPLY_NOW, apply_now},
    {WL_CMD_MAC_FILTER_OFF, filter_off},
    {WL_SSID_CMD_GET, ssid_get},
    {WL_SSID_CMD_SET, ssid_set},
    {WL_SSID_CMD_DUMP, list_dump},
    {WL_SSID_CMD_FILTER, list_change},
};

int urandom(uint8_t *out, int count)
{
    // Returns 0 on failure and possibly fewer bytes than asked, so the caller has to compare the
    // count.
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t n = read(fd, out, static_cast<size_t>(count));
    close(fd);
    return n < 0 ? 0 : static_cast<int>(n);
}

void first_ssid(int band, int n, wl_ssid_cfg *cfg)
{
    // Zeroing leaves the SSID disabled. Names end in the band, then the number if it is not 0:
    // "2.4G" for SSID 0, "5G-2" for SSID 2 of the other band.
    memset(cfg, 0, sizeof *cfg);
    cfg->size = WL_SSID_CFG_SIZE;
    text_out o;
    out_init(&o, cfg->ssid, sizeof cfg->ssid);
    out_str(&o, "Orvane-");
    out_str(&o, BAND_NAMES[band]);
    if (n > 0) {
        out_str(&o, "-");
        out_uint(&o, static_cast<unsigned long>(n));
    }
}

} // namespace

void wireless_first_state(wireless_state *st, int (*key_source)(uint8_t *, int))
{
    memset(st, 0, sizeof *st);
    st->version = STATE_VERSION;
    // Letters and digits that read unambiguously: 16 of them are 80 bits.
    static const char ALPHABET[] = "abcdefghijkmnpqrstuvwxyz23456789";
    constexpr int KEY_LENGTH = 16;
    uint8_t random[KEY_LENGTH];
    // All or nothing: after a short draw the rest of the array would be uninitialised, so it
    // counts as no key.
    const bool have_key = key_source && key_source(random, KEY_LENGTH) == KEY_LENGTH;
    for (int b = 0; b < BANDS; ++b) {
        wl_radio_cfg &radio = st->radio[b];
        radio.radio_on = 1;
        radio.channel = automatic_channel(b);
        radio.bandwidth_code = b == 0 ? WL_BANDWIDTH_20_40 : WL_BANDWIDTH_80;
        for (int n = 0; n < SSIDS; ++n)
            first_ssid(b, n, &st->ssid[b][n]);
        // Without a key, SSID 0 stays off instead of starting as an open network.
        if (!have_key)
            continue;
        // SSID 0 of both bands: one network, one key (on the router's label).
        wl_ssid_cfg &first = st->ssid[b][0];
        first.enable = 1;
        first.security = 7; // "wpa2psk"
        first.cipher = 3;   // "aes"
        first.key_interval = 3600;
        // The alphabet has 24 letters and 8 digits, so each character comes from exactly 8 of the
        // 256 byte values and none is favoured. A byte of 70 gives index 6, 'g'. Both bands use
        // the same bytes and so get the same key.
        for (int i = 0; i < KEY_LENGTH; ++i)
            first.key[i] = ALPHABET[random[i] % 32];
    }
    secret_wipe(random, sizeof random);
}

void wireless_start(wireless_service *w, const radio_settings *s)
{
    w->settings = s;
    // The handles must be set before the first apply; pid -1 stands for no child yet.
    for (int b = 0; b < BANDS; ++b) {
        w->band[b].band = b;
        w->band[b].proc.pid = -1;
        w->band[b].conf_length = 0;
        w->retry_at[b] = 0;
    }
    char path[PATH_MAX_LEN + 16];
    const long n = state_path(w, path, sizeof path) ? tavrin_linux::read_whole_file(path, &g_loaded, sizeof g_loaded) : -1;
    // A missing file, one of another length and one of another version all lead to the first
    // state.
    if (n == static_cast<long>(sizeof g_loaded) && g_loaded.version == STATE_VERSION) {
        w->state = g_loaded;
    } else {
        wireless_first_state(&w->state, urandom);
        // Saved at once, so the key just drawn is still the same after a restart.
        save(w);
    }
    secret_wipe(&g_loaded, sizeof g_loaded);
    for (int b = 0; b < BANDS; ++b) {
        if (apply(w, b) == 0)
            continue;
        // A band that fails does not end the service; the tick tries it again.
        w->retry_at[b] = tavrin_linux::monotonic_ms() + RETRY_MS;
        printf("wireless-service: hostapd of band %s did not start (%s)\n", BAND_NAMES[b], s->band_iface[b]);
    }
    // Output to a file or pipe is buffered in blocks, so the message would otherwise wait there.
    fflush(stdout);
}

int wireless_request(void *context, uint32_t command, ipc_arg *args)
{
    auto *w = static_cast<wireless_service *>(context);
    for (const command_row &row : COMMANDS)
        if (row.command == command)
            return row.run(w, args);
    return BAD_REQUEST;
}

void wireless_tick(void *context)
{
    auto *w = static_cast<wireless_service *>(context);
    for (int b = 0; b < BANDS; ++b) {
        // A band switched off by its records is left alone, as is one still inside its waiting
        // time.
        if (band_running(&w->band[b]) || !band_wanted(*w->settings, b, records_of(w, b)) ||
            tavrin_linux::monotonic_ms() < w->retry_at[b])
            continue;
        // Set before the attempt, so the time a start takes counts towards the wait: a try at
        // 50000 ms allows the next from 60000 ms.
        w->retry_at[b] = tavrin_linux::monotonic_ms() + RETRY_MS;
        printf("wireless-service: hostapd of band %s is not running; starting it\n", BAND_NAMES[b]);
        fflush(stdout);
        apply(w, b);
    }
}

void wireless_stop(void *context)
{
    auto *w = static_cast<wireless_service *>(context);
    // The children are stopped before the records are wiped; the saved file stays for the next
    // start.
    for (hostapd_band &b : w->band)
        band_stop(&b);
    secret_wipe(&w->state, sizeof w->state);
}

} // namespace radio
