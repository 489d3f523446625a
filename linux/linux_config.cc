#include "linux_config.h"

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "file_io.h"
#include "services/wl_ssid_service.h"
#include "tavrin_wan.h"
#include "text_fields.h"

namespace tavrin_linux {
namespace {

constexpr size_t LINE_MAX_BYTES = 512;
constexpr size_t WORDS_MAX = 20;
constexpr size_t CONFIG_FILE_MAX = 8192;

struct words {
    text_span word[WORDS_MAX];
    size_t count;
};

// The radio services' keys: one value each, kept as text in its field of
// config_radio. "none" empties a field that may be empty.
enum radio_value { RADIO_PATH,
                   RADIO_NAME,
                   RADIO_COUNTRY };

struct radio_key {
    const char *name;
    size_t offset;
    size_t size;
    radio_value kind;
    bool may_be_none;
    const char *initial;
};

#define RADIO_KEY(key, member, kind, none, initial)                                            \
    {                                                                                          \
        key, offsetof(config_radio, member), sizeof(config_radio::member), kind, none, initial \
    }
const radio_key RADIO_KEYS[] = {
    RADIO_KEY("radio_state_dir", state_dir, RADIO_PATH, false, "/app/radio"),
    RADIO_KEY("radio_run_dir", run_dir, RADIO_PATH, false, "/tmp/radio"),
    RADIO_KEY("radio_client_dir", client_dir, RADIO_PATH, false, "/tmp/radio/clients"),
    RADIO_KEY("hostapd_ctrl_dir", hostapd_ctrl_dir, RADIO_PATH, false, "/tmp/radio/hostapd"),
    RADIO_KEY("hostapd_program", hostapd_program, RADIO_PATH, false, "/usr/sbin/hostapd"),
    RADIO_KEY("hostapd_driver", hostapd_driver, RADIO_NAME, false, "nl80211"),
    RADIO_KEY("band0_iface", band_iface[0], RADIO_NAME, true, "wlan0"),
    RADIO_KEY("band1_iface", band_iface[1], RADIO_NAME, true, "wlan1"),
    RADIO_KEY("country", country, RADIO_COUNTRY, true, ""),
    RADIO_KEY("wireless_socket", wireless_socket, RADIO_PATH, false, WL_SERVICE_SOCKET),
    RADIO_KEY("supplicant_program", supplicant_program, RADIO_PATH, true, "/usr/sbin/wpa_supplicant"),
    RADIO_KEY("supplicant_driver", supplicant_driver, RADIO_NAME, false, "nl80211"),
    RADIO_KEY("supplicant_ctrl_dir", supplicant_ctrl_dir, RADIO_PATH, false, "/tmp/radio/wpa_supplicant"),
};
#undef RADIO_KEY
constexpr size_t RADIO_KEY_COUNT = sizeof RADIO_KEYS / sizeof RADIO_KEYS[0];
// The uplink whose interface is the WISP station of the radio services.
const char *const WISP_UPLINK = "WISP";

// Keys of one value, each at most once; the repeatable keys carry a number
// or a name that may appear once.
enum key_id {
    KEY_LED_DIR,
    KEY_LED_ALL,
    KEY_LAN_BRIDGE,
    KEY_WAN_MODE,
    KEY_DHCP_LEASES,
    KEY_LEASE_FORMAT,
    KEY_DHCP_CONF,
    KEY_DHCP_CONTROL,
    KEY_WEBADMIN_PORT,
    KEY_NFT,
    KEY_STATE_DIR,
    KEY_RUN_DIR,
    KEY_LED_PORT,
    KEY_UPLINK,
    KEY_INTERFACE,
    KEY_COUNT
};

const char *const KEY_NAMES[KEY_COUNT] = {
    "led_dir", "led_all", "lan_bridge", "wan_mode", "dhcp_leases", "dhcp_lease_format", "dhcp_conf",
    "dhcp_control", "webadmin_port", "nft", "state_dir", "run_dir", "led_port", "uplink", "interface"};

struct parse_state {
    linux_config *out;
    config_error *error;
    uint32_t seen;       // bit per key of one value
    uint32_t radio_seen; // bit per radio key
    uint32_t ports_seen;
    bool uplinks_given; // the first uplink line replaces the default list
    bool interfaces_given;
};

int refuse(parse_state *s, const char *what, const text_span &about)
{
    char shown[40];
    span_copy_cut(about, shown, sizeof shown);
    snprintf(s->error->text, sizeof s->error->text, "%s: %s", what, shown);
    return -1;
}

// An absolute path without blanks (paths here never hold one).
int take_path(parse_state *s, const words &w, char *field)
{
    if (w.count != 2)
        return refuse(s, "expects one path", w.word[0]);
    if (w.word[1].size == 0 || w.word[1].data[0] != '/')
        return refuse(s, "not an absolute path", w.word[1]);
    if (!span_copy(w.word[1], field, CONFIG_PATH_SIZE))
        return refuse(s, "path too long", w.word[1]);
    return 0;
}

int take_name(parse_state *s, const text_span &word, char *field, size_t size)
{
    if (word.size == 0 || span_has(word, '/') || !span_copy(word, field, size))
        return refuse(s, "not a valid name", word);
    return 0;
}

int take_led_port(parse_state *s, const words &w)
{
    uint32_t number = 0;
    if (w.count < 2 || w.count > 3 || !span_number(w.word[1], 0, CONFIG_LED_PORTS - 1, &number))
        return refuse(s, "expects an LED number 0-4 and a class device", w.word[0]);
    if (s->ports_seen & (1u << number))
        return refuse(s, "LED number given twice", w.word[1]);
    s->ports_seen |= 1u << number;
    if (w.count == 2) { // no such LED on this router
        s->out->led_port[number][0] = '\0';
        return 0;
    }
    return take_name(s, w.word[2], s->out->led_port[number], CONFIG_NAME_SIZE);
}

int take_led_all(parse_state *s, const words &w)
{
    if (w.count < 2)
        return refuse(s, "expects '*' or class devices", w.word[0]);
    if (w.count == 2 && span_is(w.word[1], "*")) {
        s->out->led_all_count = 0;
        return 0;
    }
    if (w.count - 1 > CONFIG_LED_ALL_MAX)
        return refuse(s, "too many class devices (at most 16)", w.word[0]);
    for (size_t i = 1; i < w.count; ++i)
        if (take_name(s, w.word[i], s->out->led_all[i - 1], CONFIG_NAME_SIZE) != 0)
            return -1;
    s->out->led_all_count = static_cast<uint32_t>(w.count - 1);
    return 0;
}

int take_uplink(parse_state *s, const words &w)
{
    linux_config *c = s->out;
    if (w.count != 3)
        return refuse(s, "expects a name and an interface", w.word[0]);
    if (!s->uplinks_given) {
        c->uplink_count = 0;
        s->uplinks_given = true;
    }
    for (uint32_t i = 0; i < c->uplink_count; ++i)
        if (span_is(w.word[1], c->uplinks[i].ui_name))
            return refuse(s, "uplink given twice", w.word[1]);
    if (c->uplink_count >= CONFIG_UPLINK_MAX)
        return refuse(s, "too many uplinks (at most 4)", w.word[1]);
    config_uplink &u = c->uplinks[c->uplink_count];
    if (take_name(s, w.word[1], u.ui_name, sizeof u.ui_name) != 0 ||
        take_name(s, w.word[2], u.ifname, sizeof u.ifname) != 0)
        return -1;
    ++c->uplink_count;
    return 0;
}

int take_interface(parse_state *s, const words &w)
{
    linux_config *c = s->out;
    uint32_t number = 0;
    if (w.count != 3 || !span_number(w.word[1], 1, 255, &number))
        return refuse(s, "expects a number 1-255 and an interface", w.word[0]);
    if (!s->interfaces_given) {
        c->interface_count = 0;
        s->interfaces_given = true;
    }
    for (uint32_t i = 0; i < c->interface_count; ++i)
        if (c->interfaces[i].number == static_cast<int32_t>(number))
            return refuse(s, "interface number given twice", w.word[1]);
    if (c->interface_count >= CONFIG_INTERFACE_MAX)
        return refuse(s, "too many interfaces (at most 8)", w.word[1]);
    config_interface &f = c->interfaces[c->interface_count];
    f.number = static_cast<int32_t>(number);
    if (take_name(s, w.word[2], f.ifname, sizeof f.ifname) != 0)
        return -1;
    ++c->interface_count;
    return 0;
}

int take_ports(parse_state *s, const words &w)
{
    if (w.count < 2 || w.count - 1 > CONFIG_PORT_MAX)
        return refuse(s, "expects 1 to 8 TCP ports", w.word[0]);
    for (size_t i = 1; i < w.count; ++i) {
        uint32_t port = 0;
        if (!span_number(w.word[i], 1, 65535, &port))
            return refuse(s, "not a TCP port 1-65535", w.word[i]);
        s->out->webadmin_ports[i - 1] = static_cast<uint16_t>(port);
    }
    s->out->webadmin_port_count = static_cast<uint32_t>(w.count - 1);
    return 0;
}

int take_choice(parse_state *s, const words &w, const char *a, int32_t va, const char *b, int32_t vb,
                int32_t *field)
{
    if (w.count == 2 && span_is(w.word[1], a))
        *field = va;
    else if (w.count == 2 && span_is(w.word[1], b))
        *field = vb;
    else
        return refuse(s, "expects one of two words", w.word[0]);
    return 0;
}

// A value for hostapd's and wpa_supplicant's files and command lines:
// printable, and nothing that could end or split a setting there.
bool plain(const text_span &value)
{
    for (size_t i = 0; i < value.size; ++i) {
        const unsigned char c = static_cast<unsigned char>(value.data[i]);
        if (c <= ' ' || c >= 127 || c == '"' || c == '\'' || c == '=' || c == '\\')
            return false;
    }
    return true;
}

int take_radio(parse_state *s, size_t index, const words &w)
{
    const radio_key &k = RADIO_KEYS[index];
    if (s->radio_seen & (1u << index))
        return refuse(s, "key given twice", w.word[0]);
    s->radio_seen |= 1u << index;
    char *field = reinterpret_cast<char *>(&s->out->radio) + k.offset;
    if (w.count != 2)
        return refuse(s, "expects one value", w.word[0]);
    const text_span &v = w.word[1];
    if (k.may_be_none && span_is(v, "none")) {
        field[0] = '\0';
        return 0;
    }
    if (!plain(v))
        return refuse(s, "holds a blank, quote, '=' or backslash", v);
    switch (k.kind) {
    case RADIO_PATH:
        if (v.data[0] != '/')
            return refuse(s, "not an absolute path", v);
        break;
    case RADIO_NAME:
        if (span_has(v, '/'))
            return refuse(s, "not a valid name", v);
        break;
    case RADIO_COUNTRY:
        if (v.size != 2 || v.data[0] < 'A' || v.data[0] > 'Z' || v.data[1] < 'A' || v.data[1] > 'Z')
            return refuse(s, "not a country code of two capitals", v);
        break;
    }
    if (!span_copy(v, field, k.size))
        return refuse(s, "value too long", v);
    return 0;
}

int take_line(parse_state *s, const words &w)
{
    for (size_t i = 0; i < RADIO_KEY_COUNT; ++i)
        if (span_is(w.word[0], RADIO_KEYS[i].name))
            return take_radio(s, i, w);
    int key = -1;
    for (int k = 0; k < KEY_COUNT; ++k)
        if (span_is(w.word[0], KEY_NAMES[k]))
            key = k;
    if (key < 0)
        return refuse(s, "unknown key", w.word[0]);
    if (key < KEY_LED_PORT) {
        if (s->seen & (1u << key))
            return refuse(s, "key given twice", w.word[0]);
        s->seen |= 1u << key;
    }
    linux_config *c = s->out;
    switch (key) {
    case KEY_LED_DIR: return take_path(s, w, c->led_dir);
    case KEY_LED_ALL: return take_led_all(s, w);
    case KEY_LAN_BRIDGE:
        if (w.count != 2)
            return refuse(s, "expects one interface", w.word[0]);
        return take_name(s, w.word[1], c->lan_bridge, sizeof c->lan_bridge);
    case KEY_WAN_MODE: return take_choice(s, w, "wired", WAN_MODE_WIRED, "wisp", WAN_MODE_WISP, &c->wan_mode);
    case KEY_DHCP_LEASES: return take_path(s, w, c->dhcp_leases);
    case KEY_LEASE_FORMAT: return take_choice(s, w, "udhcpd", LEASE_UDHCPD, "dnsmasq", LEASE_DNSMASQ, &c->lease_format);
    case KEY_DHCP_CONF: return take_path(s, w, c->dhcp_conf);
    case KEY_DHCP_CONTROL:
        if (w.count == 2 && span_is(w.word[1], "none")) {
            c->dhcp_control[0] = '\0';
            return 0;
        }
        return take_path(s, w, c->dhcp_control);
    case KEY_WEBADMIN_PORT: return take_ports(s, w);
    case KEY_NFT: return take_path(s, w, c->nft);
    case KEY_STATE_DIR: return take_path(s, w, c->state_dir);
    case KEY_RUN_DIR: return take_path(s, w, c->run_dir);
    case KEY_LED_PORT: return take_led_port(s, w);
    case KEY_UPLINK: return take_uplink(s, w);
    default: return take_interface(s, w);
    }
}

// Splits a line into blank-separated words; false for more than WORDS_MAX.
bool split_words(const char *line, size_t size, words *w)
{
    w->count = 0;
    size_t i = 0;
    while (i < size) {
        while (i < size && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= size)
            break;
        const size_t start = i;
        while (i < size && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (w->count >= WORDS_MAX)
            return false;
        w->word[w->count++] = text_span{line + start, i - start};
    }
    return true;
}

// The loaded configuration: 0 not loaded, 1 loading, 2 ready (a usable
// file or the defaults), 3 refused. A caller that finds another thread
// loading waits for it.
linux_config loaded;
int load_state = 0;
const char *load_path = LINUX_CONFIG_PATH;

// The WISP station: the interface of the uplink of that name.
void derive_uplink_station(linux_config *c)
{
    c->radio.uplink_iface[0] = '\0';
    for (uint32_t i = 0; i < c->uplink_count; ++i)
        if (strcmp(c->uplinks[i].ui_name, WISP_UPLINK) == 0)
            memcpy(c->radio.uplink_iface, c->uplinks[i].ifname, sizeof c->radio.uplink_iface);
}

} // namespace

int config_load(const char *path, linux_config *out, config_error *error)
{
    char text[CONFIG_FILE_MAX];
    const ssize_t n = read_small_file(path, text, sizeof text);
    if (n == -ENOENT) {
        config_defaults(out);
        memset(error, 0, sizeof *error);
        return 0;
    }
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) {
        config_defaults(out);
        memset(error, 0, sizeof *error);
        snprintf(error->text, sizeof error->text, n < 0 ? "cannot be read" : "larger than %u bytes",
                 static_cast<unsigned>(CONFIG_FILE_MAX - 1));
        return -1;
    }
    return config_parse(text, static_cast<size_t>(n), out, error);
}

void config_defaults(linux_config *out)
{
    memset(out, 0, sizeof *out);
    snprintf(out->led_dir, sizeof out->led_dir, "/sys/class/leds");
    static const char *const ports[CONFIG_LED_PORTS] = {"lan1", "lan2", "lan3", "lan4", "wan"};
    for (size_t i = 0; i < CONFIG_LED_PORTS; ++i)
        snprintf(out->led_port[i], sizeof out->led_port[i], "%s", ports[i]);
    snprintf(out->lan_bridge, sizeof out->lan_bridge, "br-lan");
    out->uplink_count = 2;
    snprintf(out->uplinks[0].ui_name, sizeof out->uplinks[0].ui_name, "WAN1");
    snprintf(out->uplinks[0].ifname, sizeof out->uplinks[0].ifname, "wan");
    snprintf(out->uplinks[1].ui_name, sizeof out->uplinks[1].ui_name, "WISP");
    snprintf(out->uplinks[1].ifname, sizeof out->uplinks[1].ifname, "wlan-sta");
    out->interface_count = 2;
    out->interfaces[0].number = 1;
    snprintf(out->interfaces[0].ifname, sizeof out->interfaces[0].ifname, "br-lan");
    out->interfaces[1].number = 2;
    snprintf(out->interfaces[1].ifname, sizeof out->interfaces[1].ifname, "wan");
    out->wan_mode = WAN_MODE_WIRED;
    snprintf(out->dhcp_leases, sizeof out->dhcp_leases, "/var/lib/misc/udhcpd.leases");
    out->lease_format = LEASE_UDHCPD;
    snprintf(out->dhcp_conf, sizeof out->dhcp_conf, "/etc/udhcpd.conf");
    out->webadmin_ports[0] = 80;
    out->webadmin_port_count = 1;
    snprintf(out->nft, sizeof out->nft, "/usr/sbin/nft");
    snprintf(out->state_dir, sizeof out->state_dir, "/etc/tavrin");
    snprintf(out->run_dir, sizeof out->run_dir, "/tmp/tavrin");
    for (const radio_key &k : RADIO_KEYS)
        snprintf(reinterpret_cast<char *>(&out->radio) + k.offset, k.size, "%s", k.initial);
    derive_uplink_station(out);
}

int config_parse(const char *text, size_t size, linux_config *out, config_error *error)
{
    config_defaults(out);
    memset(error, 0, sizeof *error);
    parse_state s{out, error, 0, 0, 0, false, false};
    size_t at = 0;
    uint32_t line = 0;
    while (at < size) {
        ++line;
        error->line = line;
        const char *end = static_cast<const char *>(memchr(text + at, '\n', size - at));
        size_t length = end ? static_cast<size_t>(end - (text + at)) : size - at;
        const char *p = text + at;
        at += length + (end ? 1 : 0);
        if (length > LINE_MAX_BYTES) {
            snprintf(error->text, sizeof error->text, "line longer than %u bytes", static_cast<unsigned>(LINE_MAX_BYTES));
            config_defaults(out);
            return -1;
        }
        if (memchr(p, '\0', length)) {
            snprintf(error->text, sizeof error->text, "a NUL byte");
            config_defaults(out);
            return -1;
        }
        if (length > 0 && p[length - 1] == '\r')
            --length;
        words w;
        if (!split_words(p, length, &w)) {
            snprintf(error->text, sizeof error->text, "more than %u words", static_cast<unsigned>(WORDS_MAX));
            config_defaults(out);
            return -1;
        }
        if (w.count == 0 || w.word[0].data[0] == '#')
            continue;
        if (take_line(&s, w) != 0) {
            config_defaults(out);
            return -1;
        }
    }
    error->line = 0;
    derive_uplink_station(out);
    return 0;
}

const linux_config *config()
{
    int state = __atomic_load_n(&load_state, __ATOMIC_ACQUIRE);
    if (state == 0) {
        int expected = 0;
        if (__atomic_compare_exchange_n(&load_state, &expected, 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
            config_error error;
            state = config_load(load_path, &loaded, &error) == 0 ? 2 : 3;
            __atomic_store_n(&load_state, state, __ATOMIC_RELEASE);
        }
    }
    while ((state = __atomic_load_n(&load_state, __ATOMIC_ACQUIRE)) == 1) {
        const struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return state == 2 ? &loaded : nullptr;
}

void config_use_path(const char *path)
{
    load_path = path ? path : LINUX_CONFIG_PATH;
    __atomic_store_n(&load_state, 0, __ATOMIC_RELEASE);
}

} // namespace tavrin_linux
