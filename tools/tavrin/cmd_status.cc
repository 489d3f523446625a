// tavrin status: the whole simulated router at a glance, or one part of it:
// the clocks, the daemon, the LEDs with the LED schedule drawn as a week,
// the Wi-Fi switch and schedule, every SSID (its key only as a length), the
// broadcaster, the VPN switches, the deny list, the LAN hosts, the WISP
// uplink, table 40 and the accounts (names only). Text, or JSON with --json.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "command.h"
#include "daemon_call.h"
#include "daemon_records.h"
#include "lan_text.h"
#include "local_time.h"
#include "orvane/orvane_ipc.h"
#include "schedule_week.h"
#include "services/ap_timer_table.h"
#include "services/ipc_args.h"
#include "services/wisp.h"
#include "services/wl_radio_cfg.h"
#include "services/wl_security_names.h"
#include "services/wl_ssid_service.h"
#include "status_report.h"
#include "system_check.h"
#include "tavrin_host.h"
#include "tavrin_host_lan.h"
#include "tavrin_host_leds.h"
#include "tavrin_host_system.h"
#include "tavrin_ipc.h"
#include "tavrin_time.h"
#include "tavrin_wireless.h"
#include "text_escape.h"

namespace {

using tool::status_report;

// The index is the band number the wireless calls take, 0 or 1. The same strings serve as line
// labels and as the "band" values in the JSON, so changing one changes both outputs.
const char *const BANDS[2] = {"2.4G", "5G"};
// How many routes of table 40 are listed; the rest are counted.
constexpr size_t ROUTES_SHOWN = 5;

template <typename record_type>
ipc_arg buffer_arg(record_type *r)
{
    // The length comes from the pointed-to type, so it follows the record's definition. The
    // argument is built from the caller's own record, which must stay alive until the call that
    // uses it has returned.
    return ipc_buffer_arg(r, sizeof *r);
}

// A record of the daemon; false with *why set when it did not answer.
template <typename record_type>
bool daemon_record(uint32_t command, record_type *r, std::string *why)
{
    // The caller's record goes into the call as it stands and is where the answer is read
    // afterwards. Callers therefore zero it first and set any request field before coming here, as
    // the deny list does with its group. Only result 0 counts as an answer, and *why is left
    // untouched then.
    const int result = tool::daemon_call(command, r);
    if (result == 0)
        return true;
    *why = "the daemon did not answer (result " + std::to_string(result) + "): " + tool::peer_state(ORVANE_IPC_PATH);
    return false;
}

// Words the failure of a service other than the daemon. The result is the one the failed call
// returned, while the state of the peer at the path is looked up only now, when the text is built.
std::string service_down(const char *service, const char *path, int result)
{
    return std::string(service) + " did not answer (result " + std::to_string(result) + "): " + tool::peer_state(path);
}

// The bound is inclusive, so a table needs max + 1 entries. With max 3, code 3 is looked up and
// code 4 becomes "code 4"; a null entry inside the table is also shown by its number. As the code
// is unsigned, a negative number cast to it becomes a large one and fails the bound instead of
// indexing before the table.
std::string code_name(const char *const *names, unsigned max, unsigned code)
{
    return code <= max && names[code] ? names[code] : "code " + std::to_string(code);
}

std::string security_name(unsigned code)
{
    // The table is built once from the macro's initializer. It must reach up to
    // WL_MAX_SECURITY_CODE itself, because code_name() still indexes with that value.
    static const char *const names[] = WL_SECURITY_NAMES;
    return code_name(names, WL_MAX_SECURITY_CODE, code);
}

std::string cipher_name(unsigned code)
{
    static const char *const names[] = WL_CIPHER_NAMES;
    return code_name(names, WL_MAX_CIPHER_CODE, code);
}

// Joins the windows with "; " and turns an empty list into "no window", so a schedule's text line
// is not left blank. Only the text form uses it; the JSON lists the windows one by one.
std::string windows_text(const std::vector<time_union> &windows)
{
    std::string text;
    for (const time_union &w : windows)
        text += (text.empty() ? "" : "; ") + tool::window_text(w);
    return text.empty() ? "no window" : text;
}

// A schedule's windows, listed and drawn (text) or as a list and a week (JSON).
void schedule(status_report &out, const std::vector<time_union> &windows, const char *off_word)
{
    // Both forms need the week: the JSON writes it as data and the text draws it. The caller
    // chooses which windows come in, and the week covers just those.
    const tool::week w = tool::week_of(windows);
    if (out.json()) {
        out.j().open_array("windows");
        for (const time_union &t : windows) {
            out.j().open().text("text", tool::window_text(t));
            out.j().boolean("enabled", (t.flags & TIME_UNION_ENABLED) != 0).close();
        }
        out.j().close_array();
        // The word also forms the member's name: "dark" from the LED schedule gives
        // "dark_minutes", and "off" from the Wi-Fi schedule gives "off_minutes". Changing the word
        // a caller passes therefore changes the JSON as well as the legend.
        tool::week_json(out.j(), (std::string(off_word) + "_minutes").c_str(), w);
        return;
    }
    out.more(windows_text(windows));
    // A week with nothing marked is not drawn, nor is its legend. For an empty list the "no
    // window" line above is then all that is shown.
    if (w.any()) {
        out.more(std::string("week: # ") + off_word + " the whole hour, + part of it, . not " + off_word);
        tool::print_week(w, "                     ", '#');
    }
}

// ---- the sections ----------------------------------------------------------

void clock_section(status_report &out)
{
    // Ordered as tm_wday counts, from Sunday as 0. The modulo where it is used keeps a value above
    // 6 inside the table.
    static const char *const days[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    struct tm now {};
    get_now_tm(&now);
    char local[80];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions: a tm_year of 125 and a
    // tm_mon of 0 print as 2025-01.
    std::snprintf(local, sizeof local, "%04d-%02d-%02d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    const bool unset = tavrin_host::clock_is_unset(), held = tavrin_host::clock_is_held();
    out.section("clock", "clock");
    out.text("local", local, std::string(local) + " " + days[now.tm_wday % 7] + (unset ? " (unset)" : ""));
    if (out.json())
        out.j().text("weekday", days[now.tm_wday % 7]).boolean("unset", unset);
    out.number("uptime", get_run_time());
    out.boolean("held", held, held ? "wall clock held (tavrin clock run)" : "wall clock running");
    out.number("wall_offset", tavrin_host::clock_wall_offset(),
               tool::offset_text(tavrin_host::clock_wall_offset()));
    out.end_section();
}

void daemon_section(status_report &out)
{
    const bool up = tool::system_runs();
    out.section("daemon", "daemon");
    out.boolean("running", up, up ? "yes" : "no (" + tool::peer_state(ORVANE_IPC_PATH) + ")");
    // The pid is given only when the system runs and a loop pid is known. Otherwise the JSON still
    // gets the member, as null, so a reader can rely on it being there, while the text leaves the
    // line out.
    if (up && tavrin_host::loop_pid() > 0)
        out.number("pid", tavrin_host::loop_pid(),
                   std::to_string(tavrin_host::loop_pid()) + " (as the system's sandbox numbers it)");
    else if (out.json())
        out.j().null("pid");
    out.text("socket", ORVANE_IPC_PATH);
    out.end_section();
}

// Puts a setting's group into words: 9 and 10 have names of their own, and another group is shown
// by its number, such as "group 3".
std::string led_reason(const tavrin_host::led_setting &s)
{
    return s.group == 9 ? "wired ports" : s.group == 10 ? "all LEDs"
                                                        : "group " + std::to_string(s.group);
}

void leds_section(status_report &out)
{
    out.section("leds", "leds");
    if (out.json())
        out.j().open_array("leds");
    for (const tavrin_host::led_view &led : tavrin_host::leds()) {
        // The list of settings that darken this LED decides its state: an empty list means lit.
        // Several settings can hold one LED at the same time, and both forms list them all.
        const auto why = tavrin_host::led_darkened_by(led.number);
        if (out.json()) {
            out.j().open().number("number", led.number).text("name", led.name).boolean("dark", !why.empty());
            out.j().open_array("held_by");
            for (const auto &s : why)
                out.j().open().number("group", s.group).number("led", s.led).number("value", s.value).close();
            out.j().close_array().close();
            continue;
        }
        std::string text = why.empty() ? "lit" : "dark, held by ";
        // The joining word goes before each reason but the first. Settings of groups 9 and 10
        // together give "dark, held by wired ports and all LEDs".
        for (size_t i = 0; i < why.size(); ++i)
            text += (i ? " and " : "") + led_reason(why[i]);
        out.text(led.name, text);
    }
    if (out.json())
        out.j().close_array();
    led_ctrl_cfg r{};
    std::string why;
    // The object is opened before the daemon is asked, so that a failure is reported inside
    // "schedule" and the LED list above stays complete. The matching close below runs on both
    // paths.
    if (out.json())
        out.j().open("schedule");
    if (!daemon_record(LED_CMD_GET, &r, &why)) {
        out.unavailable(why);
    } else {
        std::vector<time_union> windows;
        // Timers that are not enabled are dropped here, so the listed windows and the drawn week
        // show only what can take effect.
        for (const led_timer_entry &t : r.timers)
            if (t.window.flags & TIME_UNION_ENABLED)
                windows.push_back(t.window);
        if (out.json()) {
            tool::record_json(out.j(), r);
        } else {
            out.text("schedule", r.enable ? "on" : "off",
                     std::string(r.enable ? "on" : "off") + (r.leds_off ? ", holding every LED dark now" : ""));
            out.text("wired_ports", r.close_wired ? "held dark" : "lit");
        }
        schedule(out, windows, "dark");
    }
    if (out.json())
        out.j().close();
    out.end_section();
}

void wifi_section(status_report &out)
{
    out.section("wifi", "wifi");
    static wl_radio_cfg radio[2];
    int failed = 0;
    // The loop stops at the first band that fails, so the second record may never have been read.
    // The radio fields may be used only when failed is still 0, which means both reads succeeded.
    for (int band = 0; band < 2 && !failed; ++band) {
        // The array is static and keeps what an earlier read left in it, so each record is zeroed
        // before it is handed to the service.
        std::memset(&radio[band], 0, sizeof radio[band]);
        ipc_arg a = ipc_int_arg(static_cast<uint32_t>(band)), b = buffer_arg(&radio[band]), c = ipc_int_arg(0);
        failed = ipc_clientcall(1, WL_CMD_RADIO_READ, 3, &a, &b, &c);
    }
    if (failed) {
        out.unavailable(service_down("the wireless service", tavrin_host::service_path(1), failed));
    } else {
        // The overall switch follows the 2.4G radio alone. With 2.4G on and 5G off the line reads
        // "ON (2.4G radio on; 5G radio off)", which is why both radios are spelled out beside it.
        const bool on = radio[0].radio_on != 0;
        out.text("switch", on ? "ON" : "OFF",
                 std::string(on ? "ON" : "OFF") + " (2.4G radio " + (radio[0].radio_on ? "on" : "off") +
                     "; 5G radio " + (radio[1].radio_on ? "on" : "off") + ")");
        if (out.json())
            out.j().open("radio").boolean("2.4G", radio[0].radio_on != 0).boolean("5G", radio[1].radio_on != 0).close();
    }
    ap_timer_table table{};
    ipc_arg a = ipc_int_arg(0), b = buffer_arg(&table), c = ipc_int_arg(0);
    const int result = qv_ipc(AP_TIMER_PATH, AP_TIMER_CMD_READ, 3, &a, &b, &c);
    // Opened whatever the result, as with the LED schedule: the reason for a failure then lands
    // inside "schedule", and the radio part above keeps its own outcome.
    if (out.json())
        out.j().open("schedule");
    if (result != 0) {
        out.unavailable(service_down("the AP timer service", AP_TIMER_PATH, result));
    } else {
        std::vector<time_union> windows;
        // A record counts only with an index of 0 or more and its window enabled. Slots with a
        // negative index are passed over even when their flag is set.
        for (const ap_timer_record &rec : table.records)
            if (rec.index >= 0 && (rec.window.flags & TIME_UNION_ENABLED))
                windows.push_back(rec.window);
        out.number("windows", static_cast<long long>(windows.size()));
        schedule(out, windows, "off");
        // Collects the SSIDs that the table's head marks as held, by band and number, for instance
        // "2.4G SSID 0, 5G SSID 2". This is separate from the windows, so SSIDs can be listed here
        // whether or not a window is shown.
        std::string held;
        for (int band = 0; band < 2; ++band)
            for (int n = 0; n < AP_TIMER_SSIDS_PER_BAND; ++n)
                if (table.head.ssid_held[band][n])
                    held += (held.empty() ? "" : ", ") + std::string(BANDS[band]) + " SSID " + std::to_string(n);
        out.text("held_off", held.empty() ? "none" : held);
    }
    if (out.json())
        out.j().close();
    out.end_section();
}

// The list is packed, six bytes to an address without separators, so address i starts at byte 6 *
// i. A count of 0 or less gives an empty text.
std::string macs_text(const uint8_t *list, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + lan_text::mac(list + 6 * i);
    return text;
}

void ssids_section(status_report &out)
{
    out.section("ssids", "ssids");
    if (out.json())
        out.j().open_array("ssids");
    for (int band = 0; band < 2; ++band)
        for (int n = 0; n < WL_SSIDS_PER_BAND; ++n) {
            // A fresh record for each SSID, so nothing carries over from the one before. The size
            // field is filled in after the zeroing, which would otherwise wipe it, and before the
            // call that receives the record.
            wl_ssid_cfg cfg;
            std::memset(&cfg, 0, sizeof cfg);
            cfg.size = WL_SSID_CFG_SIZE;
            const int result = wl_get_ssid(band, n, &cfg);
            // The length has to be taken before the key is wiped on the next line. The wipe comes
            // ahead of every branch on the result, so neither an error path nor the output code
            // below holds the key. strnlen keeps to the field even when no terminator is in it.
            const size_t key_length = strnlen(cfg.key, sizeof cfg.key);
            explicit_bzero(cfg.key, sizeof cfg.key); // only its length is shown
            const std::string label = std::string(BANDS[band]) + " " + std::to_string(n);
            // Must be tested before the general failure check. There it would be reported as
            // unavailable and end the loop for this band, whereas here the SSID gets its own entry
            // and the next one is still asked.
            if (result == -5) {
                // An answer: the SSID was made unreadable on purpose.
                if (out.json())
                    out.j().open().text("band", BANDS[band]).number("ssid", n).boolean("unreadable", true).close();
                else
                    out.text(label.c_str(), "unreadable (made so: tavrin ssid unreadable)");
                continue;
            }
            // The failure is written as this SSID's entry, and the break leaves only the inner
            // loop. The 5G band is therefore still tried once after 2.4G has failed, and may add
            // an entry of its own.
            if (result != 0) {
                if (out.json())
                    out.j().open().text("band", BANDS[band]).number("ssid", n);
                out.unavailable(label + ": " + service_down("the wireless service", tavrin_host::service_path(1), result));
                if (out.json())
                    out.j().close();
                break; // the service is down: the others fail alike
            }
            // Row 0 holds the black list and row 1 the white one, and counts uses the same order,
            // so a single index picks both the addresses and their number.
            uint8_t lists[2][WL_MAC_LIST_BYTES] = {};
            int counts[2];
            counts[0] = wireless_mac_filter_dump(band, n, WL_MAC_KIND_BLACK, WL_MAC_LIST_MAX, lists[0]);
            counts[1] = wireless_mac_filter_dump(band, n, WL_MAC_KIND_WHITE, WL_MAC_LIST_MAX, lists[1]);
            // The app's reading: the black list when it holds any, else the white one.
            const int listed = counts[0] > 0 ? 0 : counts[1] > 0 ? 1
                                                                 : -1;
            const char *filter = listed == 0 ? "black" : listed == 1 ? "white"
                                                                     : "disable";
            const std::string name = tool::field_text(cfg.ssid, sizeof cfg.ssid);
            if (out.json()) {
                out.j().open().text("band", BANDS[band]).number("ssid", n).text("name", name);
                out.j().boolean("enable", cfg.enable != 0).text("security", security_name(cfg.security));
                out.j().text("cipher", cipher_name(cfg.cipher)).number("key_length", static_cast<long long>(key_length));
                // The switches as the app reads them: flag_inverse "yes" is the byte 0.
                out.j().text("flag_plain", cfg.flag_plain == 1 ? "yes" : "no");
                out.j().text("flag_inverse", cfg.flag_inverse == 0 ? "yes" : "no");
                out.j().text("filter", filter).open_array("filter_list");
                // The test of listed comes first because it is -1 when neither list holds an
                // address, and counts[-1] must not be read. The array is then written empty.
                for (int i = 0; listed >= 0 && i < counts[listed]; ++i)
                    out.j().text(lan_text::mac(lists[listed] + 6 * i));
                out.j().close_array().close();
                continue;
            }
            out.text(label.c_str(), "\"" + tool::plain_text(name) + "\" " + (cfg.enable ? "on" : "off") + ", " +
                                        security_name(cfg.security) + "/" + cipher_name(cfg.cipher) + ", key " +
                                        (key_length ? std::to_string(key_length) + " characters" : "none"));
            out.more(std::string("flag_plain ") + (cfg.flag_plain == 1 ? "yes" : "no") + ", flag_inverse " +
                     (cfg.flag_inverse == 0 ? "yes" : "no") +
                     ", filter " + filter +
                     (listed >= 0 ? ": " + macs_text(lists[listed], counts[listed]) : std::string()));
        }
    if (out.json())
        out.j().close_array();
    out.end_section();
}

void broadcaster_section(status_report &out)
{
    out.section("broadcaster", "broadcaster");
    skyvane_cfg r{};
    std::string why;
    if (!daemon_record(SKYVANE_CMD_GET, &r, &why)) {
        out.unavailable(why);
    } else {
        // The time left is worked out from the record and the current uptime, the same clock that
        // the clock section shows as "uptime", so a change of the wall clock does not enter into
        // it.
        const uint32_t left = tool::skyvane_seconds_left(r, get_run_time());
        out.boolean("switch", r.enable != 0, r.enable ? "on, " + std::to_string(left) + " s left" : "off");
        out.number("pid", r.pid, r.pid ? std::to_string(r.pid) + " (sl_snd)" : "none");
        out.number("seconds_left", left);
        const std::string quid = tool::field_text(r.quid, sizeof r.quid);
        out.text("quid", quid, "\"" + tool::plain_text(quid) + "\"");
    }
    out.end_section();
}

void vpn_section(status_report &out)
{
    out.section("vpn", "vpn");
    vpn_route_cfg r{};
    std::string why;
    if (!daemon_record(VPN_ROUTE_CMD_GET, &r, &why)) {
        out.unavailable(why);
    } else {
        out.number("pptp_route_enable", r.pptp_route_enable);
        out.number("l2tp_route_enable", r.l2tp_route_enable);
    }
    out.end_section();
}

void deny_section(status_report &out)
{
    out.section("deny", "deny list");
    boa_deny_cfg r{};
    // Set after the zeroing and before the call, since daemon_record() passes this same record
    // along with the request.
    r.ugrp_id = BOA_DENY_NO_GROUP;
    std::string why;
    // Without the daemon's answer the rest of the section is skipped, hosts included. This early
    // return has to end the section itself, as the call at the bottom is not reached.
    if (!daemon_record(BOA_DENY_CMD_GET, &r, &why)) {
        out.unavailable(why);
        out.end_section();
        return;
    }
    out.boolean("switch", r.enable != 0, r.enable ? "on" : "off");
    // An address of 0 stands for no allowed host. The text says "none", and the JSON gets an empty
    // string so that the member is still present.
    out.text("allowed", r.ip ? lan_text::ipv4(r.ip) : "", r.ip ? lan_text::ipv4(r.ip) : "none");
    // The LAN hosts the web administration refuses now.
    std::string refused;
    if (out.json())
        out.j().open_array("denied");
    for (const auto &h : tavrin_host::lan_hosts()) {
        // A negative answer means the host is not refused, and it is left out. Zero counts as
        // refused, so this must not become a plain truth test.
        if (tavrin_host::web_admin_refuses(h.ip) < 0)
            continue;
        if (out.json())
            out.j().open().text("ip", lan_text::ipv4(h.ip)).text("name", h.name).close();
        refused += (refused.empty() ? "" : ", ") + lan_text::ipv4(h.ip) + " (" + lan_text::escaped(h.name) + ")";
    }
    if (out.json())
        out.j().close_array();
    else
        out.text("denied", refused.empty() ? "none" : refused);
    out.end_section();
}

void hosts_section(status_report &out)
{
    const auto hosts = tavrin_host::lan_hosts();
    out.section("hosts", "lan hosts");
    out.number("count", static_cast<long long>(hosts.size()));
    if (out.json())
        out.j().open_array("hosts");
    for (const auto &h : hosts) {
        if (out.json()) {
            out.j().open().text("ip", lan_text::ipv4(h.ip)).text("mac", lan_text::mac(h.mac)).text("name", h.name);
            out.j().number("kind", h.kind).number("state", h.state_bits).boolean("alive", h.alive).close();
            continue;
        }
        // Holds only the columns of bounded width: the padding of 15 fits the longest dotted
        // address, such as 255.255.255.255. The host's name is appended afterwards as a string, so
        // its length cannot cut the line short.
        char text[160];
        std::snprintf(text, sizeof text, "%-15s %s kind %d state 0x%x %s", lan_text::ipv4(h.ip).c_str(),
                      lan_text::mac(h.mac).c_str(), h.kind, h.state_bits, h.alive ? "alive" : "gone");
        out.more(std::string(text) + " " + lan_text::escaped(h.name));
    }
    if (out.json())
        out.j().close_array();
    out.end_section();
}

// The items of the WISP service's configuration file ("name=value;;"),
// which holds no key.
std::map<std::string, std::string> wisp_items()
{
    // Stays empty when the file cannot be opened, which wisp_section() takes as no configured
    // network. When a name occurs twice, the later value replaces the earlier one.
    std::map<std::string, std::string> items;
    FILE *in = std::fopen(WISP_CONFIG_PATH, "re");
    if (!in)
        return items;
    char line[1024];
    while (std::fgets(line, sizeof line, in)) {
        const std::string text = line;
        // Cuts the line at each ";;". In "enable=1;;channel=6;;" the first cut is at 8, giving
        // "enable=1", and the search goes on at 10 for "channel=6". What follows the last
        // separator, usually just the newline, has no "=" and is dropped.
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find(";;", at);
            const std::string item = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // Only the first "=" separates, so a value may itself contain that character.
            const size_t eq = item.find('=');
            if (eq != std::string::npos)
                items[item.substr(0, eq)] = item.substr(eq + 1);
            if (end == std::string::npos)
                break;
            at = end + 2;
        }
    }
    std::fclose(in);
    return items;
}

// Reads two hex digits per byte, so "686f6d65" becomes "home". The i + 1 bound ignores a single
// digit left at the end, and an empty string gives an empty text.
std::string from_hex(const std::string &hex)
{
    std::string text;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
}

void wisp_section(status_report &out)
{
    out.section("wisp", "wisp");
    const int wan_mode = tavrin_host::wan_mode();
    out.number("wan_mode", wan_mode,
               std::to_string(wan_mode) + (wan_mode == 2 ? " (WISP)" : wan_mode == 3 ? " (WAN port)"
                                                                                     : ""));
    ifip_info info;
    // The record is not initialised here, so its fields are read only in the branch where the call
    // reported an uplink.
    if (tavrin_host::uplink("WISP", &info)) {
        const std::string address = tool::field_text(info.addr, sizeof info.addr);
        out.text("uplink", address,
                 address + " mask " + lan_text::ipv4(info.mask) + " gateway " + lan_text::ipv4(info.gateway));
    } else {
        out.text("uplink", "", "none");
    }
    // A service that is not listening marks the section as unavailable but does not end it. The
    // configuration comes from a file, which can be read without the service, so the network below
    // is still shown.
    if (!tool::peer_listens(WISP_PATH))
        out.unavailable("the WISP service does not run: " + tool::peer_state(WISP_PATH));
    const auto items = wisp_items();
    if (items.empty()) {
        out.text("network", "", "none configured (" WISP_CONFIG_PATH " is missing)");
    } else {
        // Looks a name up without adding it and gives an empty string for one that is absent. The
        // callers below thus treat a missing item and an empty one alike.
        const auto item = [&items](const char *name) {
            const auto it = items.find(name);
            return it == items.end() ? std::string() : it->second;
        };
        const bool enabled = item("enable") == "1";
        out.boolean("switch", enabled, enabled ? "on" : "off");
        // A configuration can exist without a network in it. The switch is then still shown above,
        // and the remaining items are not looked at.
        if (items.count("ssid_hex") == 0) {
            out.text("network", "", "none (the service holds no upstream network)");
        } else {
            out.text("ssid", from_hex(item("ssid_hex")), "\"" + tool::plain_text(from_hex(item("ssid_hex"))) + "\"");
            out.text("bssid", item("bssid"));
            // One variable serves the three numbers below, so each use depends on its own parse
            // having succeeded. A channel of "6" prints 6, while one that does not parse prints
            // -1; security and cipher fall back to an empty text.
            long long n = 0;
            out.number("channel", tool::parse_number(item("channel"), &n) ? n : -1);
            out.text("bandwidth", item("bandwidth"));
            out.text("security", tool::parse_number(item("security"), &n) ? security_name(static_cast<unsigned>(n)) : "");
            out.text("cipher", tool::parse_number(item("cipher"), &n) ? cipher_name(static_cast<unsigned>(n)) : "");
        }
    }
    out.end_section();
}

void routes_section(status_report &out)
{
    out.section("routes", "routes (table 40)");
    // A fixed command; nothing from outside reaches the shell.
    FILE *p = popen("ip -4 route show table 40 2>/dev/null", "r");
    std::vector<std::string> routes;
    char line[256];
    // A popen that failed leaves p null, and the loop is then skipped and the list stays empty.
    while (p && std::fgets(line, sizeof line, p)) {
        std::string text = line;
        // fgets keeps the newline, which would otherwise end up inside the JSON strings and add
        // blank lines to the text.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        routes.push_back(text);
    }
    // "ip" fails while the table has never held a route: that is none.
    if (p)
        pclose(p);
    // This counts all routes, not just those listed. It is what tells a JSON reader that "first"
    // was cut short, since the "... and N more" line exists only in the text. With 7 routes, five
    // are listed and the text adds "... and 2 more"; with exactly 5 nothing is added.
    out.number("count", static_cast<long long>(routes.size()),
               std::to_string(routes.size()) + " in this command's network namespace");
    if (out.json())
        out.j().open_array("first");
    for (size_t i = 0; i < routes.size() && i < ROUTES_SHOWN; ++i) {
        if (out.json())
            out.j().text(routes[i]);
        else
            out.more(routes[i]);
    }
    if (out.json())
        out.j().close_array();
    else if (routes.size() > ROUTES_SHOWN)
        out.more("... and " + std::to_string(routes.size() - ROUTES_SHOWN) + " more");
    out.end_section();
}

void accounts_section(status_report &out)
{
    const auto names = tavrin_host::account_names();
    out.section("accounts", "accounts");
    if (out.json()) {
        out.j().open_array("names");
        for (const std::string &n : names)
            out.j().text(n);
        out.j().close_array();
    } else {
        // The names are escaped for the text form only, as they go straight to the terminal; in
        // JSON they are handed to the writer as they are.
        std::string text;
        for (const std::string &n : names)
            text += (text.empty() ? "" : ", ") + lan_text::escaped(n);
        out.text("names", text, text.empty() ? "none" : text);
    }
    out.end_section();
}

// Ties the word typed on the command line to the function that prints that part. Each function
// opens and ends its own section in the report, so run() can call them in any order and number.
struct section {
    const char *name;
    void (*show)(status_report &out);
};

// The order here is the order of the output when no section is named. The usage error lists the
// names from this table, but the help text at the end of the file spells them out by hand, so a
// new section has to be added there too.
const section SECTIONS[] = {
    {"clock", clock_section},
    {"daemon", daemon_section},
    {"leds", leds_section},
    {"wifi", wifi_section},
    {"ssids", ssids_section},
    {"broadcaster", broadcaster_section},
    {"vpn", vpn_section},
    {"deny", deny_section},
    {"hosts", hosts_section},
    {"wisp", wisp_section},
    {"routes", routes_section},
    {"accounts", accounts_section},
};

// All arguments are checked before anything is printed, so a misspelt section gives only the usage
// error and no partial report. --json may stand anywhere among them. Sections appear in the order
// typed, and one named twice is shown twice.
int run(const tool::arg_list &args)
{
    bool json = false;
    // Holds pointers into SECTIONS, which lives as long as the program, so they stay valid
    // throughout the run.
    std::vector<const section *> chosen;
    for (const std::string &a : args) {
        if (a == "--json") {
            json = true;
            continue;
        }
        const section *found = nullptr;
        for (const section &s : SECTIONS)
            if (a == s.name)
                found = &s;
        if (!found) {
            std::string names;
            for (const section &s : SECTIONS)
                names += std::string(" ") + s.name;
            return tool::usage_error("status", "no section named '" + a + "'; the sections:" + names);
        }
        chosen.push_back(found);
    }
    if (chosen.empty())
        for (const section &s : SECTIONS)
            chosen.push_back(&s);
    tool::note_when_no_system("tavrin status", "what the host platform keeps is shown, and what the daemon "
                                               "keeps cannot be");
    status_report out(json);
    out.begin();
    for (size_t i = 0; i < chosen.size(); ++i) {
        // The blank line goes between sections, not before the first. It is printed directly and
        // would fall inside the JSON object, hence the test.
        if (i && !json)
            std::printf("\n");
        chosen[i]->show(out);
    }
    out.end();
    // One unavailable source is enough for exit code 1, although every chosen section has been
    // shown by then.
    return out.any_unavailable() ? 1 : 0;
}

// The initializer is what matters: it runs at program start, before main, and adds the command to
// the tool. The value itself is not read in this file.
const bool registered = tool::add(
    {"status",
     "  status [--json] [SECTION]...                      the whole simulated router at a glance\n"
     "                                                    SECTION: clock daemon leds wifi ssids broadcaster\n"
     "                                                    vpn deny hosts wisp routes accounts\n",
     run,
     "Shows the simulated router: the clocks, the daemon, each LED and the LED\n"
     "schedule drawn as a week, the Wi-Fi switch and schedule, every SSID (the key only\n"
     "as its length), the broadcaster, the VPN switches, the deny list, the LAN hosts,\n"
     "the WISP uplink, the routes of table 40 in this command's network namespace and\n"
     "the accounts (names only); or only the sections named. --json prints one JSON\n"
     "object with a member per section. Exits 1 when a section's source (the daemon\n"
     "or a simulated service) did not answer; that section says why.\n"});

} // namespace
