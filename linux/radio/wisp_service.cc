/*
 * Keeps the router joined to one upstream network through wpa_supplicant. A set request is checked
 * and handed over, and only a network that was taken replaces the kept one in memory and on disk.
 * The given flag tells whether the kept network has been handed over; while it is false, or
 * wpa_supplicant is silent, the tick hands it over again. Each change in the reported link
 * rewrites the configuration file. wisp_start has to come first, as it sets the settings and loads
 * the state.
 */
#include "wisp_service.h"

#include <stdio.h>
#include <string.h>

#include "ctrl_client.h"
#include "file_io.h"
#include "secret_wipe.h"
#include "service_loop.h"
#include "wisp_link.h"

namespace radio {
namespace {

constexpr uint32_t STATE_VERSION = 1;
// Also the answer to an unknown command. CANNOT_JOIN means the records describe no usable network,
// NOT_TAKEN that wpa_supplicant could not be given it.
constexpr int MALFORMED = -1;
constexpr int CANNOT_JOIN = -2;
constexpr int NOT_TAKEN = -3;
constexpr int CALL_TIMEOUT_MS = 2000;
constexpr int START_TIMEOUT_MS = 3000;
constexpr int RETRY_MS = 10000;

int supplicant_call(const radio_settings &s, const char *command, size_t length, char *reply, size_t cap)
{
    char path[PATH_MAX_LEN + IFNAME_LEN];
    // A path that cannot be built looks to callers like a wpa_supplicant that is not there.
    if (!tavrin_linux::join_path(path, sizeof path, s.supplicant_ctrl_dir, s.uplink_iface))
        return CTRL_NO_PEER;
    return ctrl_request(path, s.client_dir, command, length, reply, cap, CALL_TIMEOUT_MS);
}

bool call_ok(const radio_settings &s, const char *command, size_t length)
{
    // The length is passed separately and must match the text: "REMOVE_NETWORK all" is 18 bytes.
    char reply[64];
    const int r = supplicant_call(s, command, length, reply, sizeof reply);
    return r >= 0 && reply_is(reply, static_cast<size_t>(r), "OK");
}

bool answers(const radio_settings &s)
{
    char reply[16];
    const int r = supplicant_call(s, "PING", 4, reply, sizeof reply);
    return r >= 0 && reply_is(reply, static_cast<size_t>(r), "PONG");
}

// A wpa_supplicant serves the uplink: the one found, or one started now.
bool supplicant_ready(wisp_service *w)
{
    const radio_settings &s = *w->settings;
    // One that already answers is used as it is, even if this service did not start it.
    if (answers(s))
        return true;
    // child_reap fails while an earlier child still runs; a second one on the same interface is
    // not started beside it.
    if (!s.supplicant_program[0] || !s.uplink_iface[0] || !tavrin_linux::child_reap(&w->supplicant))
        return false;
    // The fixed text fits the extra room: "ctrl_interface=", line break and null take 17 of 32
    // bytes, and slash, file name and null take 21 of 24.
    char conf[PATH_MAX_LEN + 24], text[PATH_MAX_LEN + 32];
    text_out o;
    out_init(&o, text, sizeof text);
    // The file names only the control directory. The network and its key go over the control
    // socket and are not written here.
    out_str(&o, "ctrl_interface=");
    out_str(&o, s.supplicant_ctrl_dir);
    out_str(&o, "\n");
    if (!out_ok(&o) || tavrin_linux::own_dir(s.run_dir, 0700) != 0 || !tavrin_linux::join_path(conf, sizeof conf, s.run_dir, "wpa_supplicant.conf") ||
        !(tavrin_linux::write_file_atomic(conf, text, o.len, 0600) == 0))
        return false;
    const char *argv[] = {s.supplicant_program, "-i", s.uplink_iface, "-D", s.supplicant_driver, "-c", conf, nullptr};
    if (!tavrin_linux::child_start(&w->supplicant, argv))
        return false;
    const long long deadline = tavrin_linux::monotonic_ms() + START_TIMEOUT_MS;
    while (tavrin_linux::monotonic_ms() < deadline) {
        // A child that has ended will not answer any more, so there is no point in waiting for the
        // deadline.
        if (tavrin_linux::child_reap(&w->supplicant))
            return false;
        if (answers(s))
            return true;
        tavrin_linux::sleep_ms(50);
    }
    // Started but silent: it is stopped so that the next attempt can start a new one.
    tavrin_linux::child_stop(&w->supplicant, 1000);
    return false;
}

// Hands the network to wpa_supplicant in place of any it had.
bool give(wisp_service *w, const station_network &net)
{
    const radio_settings &s = *w->settings;
    char reply[64];
    // All networks are removed first, so that the new one is the only one to choose from.
    if (!supplicant_ready(w) || !call_ok(s, "REMOVE_NETWORK all", 18))
        return false;
    const int r = supplicant_call(s, "ADD_NETWORK", 11, reply, sizeof reply);
    int id = -1;
    // The reply to ADD_NETWORK is the new network's number; an error text has none and ends here.
    if (r <= 0 || sscanf(reply, "%d", &id) != 1 || id < 0)
        return false;
    // Long enough for the key command: "SET_NETWORK 0 psk " and 64 digits are 82 bytes.
    char command[160];
    bool ok = true;
    for (int n = 0; ok; ++n) {
        text_out o;
        out_init(&o, command, sizeof command);
        if (!station_command(net, id, n, &o))
            break;
        // The first command that is cut short or refused ends the loop.
        ok = out_ok(&o) && call_ok(s, command, o.len);
    }
    // The key passed through this buffer, so it is wiped on success and failure alike before it is
    // used again.
    secret_wipe(command, sizeof command);
    if (ok) {
        // Selected only once every setting is in, since this is what makes wpa_supplicant start
        // joining.
        text_out o;
        out_init(&o, command, sizeof command);
        out_str(&o, "SELECT_NETWORK ");
        out_int(&o, id);
        ok = call_ok(s, command, o.len);
    }
    // A half-configured network is not left behind.
    if (!ok)
        call_ok(s, "REMOVE_NETWORK all", 18);
    return ok;
}

bool save(wisp_service *w)
{
    char path[PATH_MAX_LEN + 8];
    // Raw bytes of the struct, key included, hence the owner-only modes; a new layout needs a new
    // STATE_VERSION.
    return tavrin_linux::own_dir(w->settings->state_dir, 0700) == 0 && tavrin_linux::join_path(path, sizeof path, w->settings->state_dir, "wisp") &&
           (tavrin_linux::write_file_atomic(path, &w->state, sizeof w->state, 0600) == 0);
}

// The configuration file from the network and the association reported.
void write_config(wisp_service *w)
{
    station_network net;
    // With no network kept, or one that fails the checks, the file says just that there is no
    // uplink.
    const bool have = w->state.configured && station_network_of(w->state.names, w->state.radio, &net) == 0;
    char text[512];
    text_out o;
    out_init(&o, text, sizeof text);
    out_wisp_config(&o, have ? &net : nullptr, w->link_known ? &w->link : nullptr);
    secret_wipe(&net, sizeof net);
    // The directory is the path cut at its last slash; the path must therefore contain one.
    char dir[sizeof WISP_CONFIG_PATH];
    memcpy(dir, WISP_CONFIG_PATH, sizeof dir);
    *strrchr(dir, '/') = '\0';
    if (!out_ok(&o) || tavrin_linux::own_dir(dir, 0700) != 0 || !(tavrin_linux::write_file_atomic(WISP_CONFIG_PATH, text, o.len, 0600) == 0))
        printf("wisp-service: cannot write %s\n", WISP_CONFIG_PATH);
}

// What wpa_supplicant reports now; true when it differs from the last.
bool refresh_link(wisp_service *w)
{
    char reply[CTRL_REPLY_MAX + 1];
    supplicant_status now;
    const int r = supplicant_call(*w->settings, "STATUS", 6, reply, sizeof reply);
    const bool known = r >= 0 && parse_supplicant_status(reply, static_cast<size_t>(r), &now) == 0;
    // Losing or regaining the answer counts as a change too, not just a different status.
    const bool changed = known != w->link_known || (known && memcmp(&now, &w->link, sizeof now) != 0);
    // While this is false, link still holds the last status, so readers must test the flag first.
    w->link_known = known;
    if (known)
        w->link = now;
    return changed;
}

// Gives the kept network to a wpa_supplicant that does not have it.
void ensure_given(wisp_service *w)
{
    // PING is sent only if the network counts as given. A silent wpa_supplicant leads on to give,
    // which can start a new one, though not before retry_at.
    if (!w->state.configured || (w->given && answers(*w->settings)) || tavrin_linux::monotonic_ms() < w->retry_at)
        return;
    station_network net;
    w->given = station_network_of(w->state.names, w->state.radio, &net) == 0 && give(w, net);
    secret_wipe(&net, sizeof net);
    // After a failure at 20000 ms, the next try comes from 30000 ms on.
    if (!w->given)
        w->retry_at = tavrin_linux::monotonic_ms() + RETRY_MS;
}

int set_network(wisp_service *w, ipc_arg *args)
{
    const auto *names = static_cast<const wisp_ssid_rec *>(buffer_arg(args, 0, sizeof(wisp_ssid_rec)));
    const auto *radio = static_cast<const wisp_radio_rec *>(buffer_arg(args, 1, sizeof(wisp_radio_rec)));
    int32_t zero;
    // The third argument must decode, but its value is not used. The size is tested here so that a
    // wrong one is answered MALFORMED; station_network_of would turn it into CANNOT_JOIN.
    if (!names || !radio || !int_arg(args, 2, &zero) || radio->size != static_cast<int32_t>(sizeof *radio))
        return MALFORMED;
    station_network net;
    const int r = station_network_of(*names, *radio, &net);
    if (r != 0) {
        secret_wipe(&net, sizeof net);
        return CANNOT_JOIN;
    }
    // Handed over before the state is touched, so a failure keeps the former network in memory and
    // on disk.
    const bool taken = give(w, net);
    secret_wipe(&net, sizeof net);
    if (!taken) {
        w->given = false; // the network kept before goes back at the next tick
        w->retry_at = 0;
        return NOT_TAKEN;
    }
    w->state.configured = 1;
    w->state.names = *names;
    w->state.radio = *radio;
    w->given = true;
    save(w);
    // Refreshed before writing, so the file describes the new network's link and not the former
    // one's.
    refresh_link(w);
    write_config(w);
    return 0;
}

} // namespace

void wisp_start(wisp_service *w, const radio_settings *s)
{
    w->settings = s;
    w->supplicant.pid = -1;
    w->given = false;
    w->link_known = false;
    w->retry_at = 0;
    // This blank state stands when no file of the right length and version is found: nothing is
    // configured.
    memset(&w->state, 0, sizeof w->state);
    w->state.version = STATE_VERSION;
    static wisp_state loaded;
    char path[PATH_MAX_LEN + 8];
    if (tavrin_linux::join_path(path, sizeof path, s->state_dir, "wisp") &&
        tavrin_linux::read_whole_file(path, &loaded, sizeof loaded) == static_cast<long>(sizeof loaded) &&
        loaded.version == STATE_VERSION)
        w->state = loaded;
    // The buffer is static and may hold the key, so it would otherwise keep it for the life of the
    // process.
    secret_wipe(&loaded, sizeof loaded);
    ensure_given(w);
    refresh_link(w);
    // Written even with no network kept, so that a file from an earlier run does not go on naming
    // an uplink.
    write_config(w);
}

int wisp_request(void *context, uint32_t command, ipc_arg *args)
{
    auto *w = static_cast<wisp_service *>(context);
    return command == WISP_CMD_SET ? set_network(w, args) : MALFORMED;
}

void wisp_tick(void *context)
{
    auto *w = static_cast<wisp_service *>(context);
    // With nothing kept there is no link to watch, and the file from the start still holds.
    if (!w->state.configured)
        return;
    ensure_given(w);
    if (refresh_link(w))
        write_config(w);
}

void wisp_stop(void *context)
{
    auto *w = static_cast<wisp_service *>(context);
    // Acts on the child this service started; a wpa_supplicant that was found running is not its
    // child.
    tavrin_linux::child_stop(&w->supplicant, 1000);
    secret_wipe(&w->state, sizeof w->state);
}

} // namespace radio
