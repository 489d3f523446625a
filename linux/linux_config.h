// The stock-Linux platform's one configuration file: where the LEDs, the LAN
// bridge, the uplinks, the DHCP server's files, the web administration's
// ports, the nft program, the platform's own directories and the radio
// services' programs, sockets and interfaces are. Every key has a default
// for a typical router, so a missing file is the defaults.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace tavrin_linux {

#define LINUX_CONFIG_PATH "/etc/tavrin/linux.conf"

constexpr size_t CONFIG_PATH_SIZE = 128;
constexpr size_t CONFIG_NAME_SIZE = 48;   // an LED class device's name
constexpr size_t CONFIG_IFNAME_SIZE = 16; // IFNAMSIZ
constexpr size_t CONFIG_LED_PORTS = 5;    // LED numbers 0-3 the wired ports, 4 the WAN port
constexpr size_t CONFIG_LED_ALL_MAX = 16;
constexpr size_t CONFIG_UPLINK_MAX = 4;
constexpr size_t CONFIG_INTERFACE_MAX = 8;
constexpr size_t CONFIG_PORT_MAX = 8;
constexpr int CONFIG_BANDS = 2;           // 2.4 GHz and 5 GHz
constexpr size_t CONFIG_COUNTRY_SIZE = 3; // ISO 3166 alpha-2

enum lease_format : int32_t { LEASE_UDHCPD = 0,
                              LEASE_DNSMASQ = 1 };

struct config_uplink {
    char ui_name[CONFIG_IFNAME_SIZE]; // "WAN1", "WISP"
    char ifname[CONFIG_IFNAME_SIZE];
};

struct config_interface {
    int32_t number; // qv_get_if's number, 1 or more
    char ifname[CONFIG_IFNAME_SIZE];
};

// Where the radio services (linux/radio) find hostapd, wpa_supplicant, their
// control sockets and the interfaces of each band. Every value goes into
// those programs' files and command lines: printable, with no blank, quote,
// '=' or backslash.
struct config_radio {
    // Owner-only directory of the services' own state (the SSID records with
    // their keys, the MAC lists, the radio blocks, the schedule, the uplink).
    char state_dir[CONFIG_PATH_SIZE];
    // Owner-only directory of the files made for hostapd (one configuration
    // and two MAC list files per band) and of the uplink's wpa_supplicant
    // configuration; rewritten from the state at every start.
    char run_dir[CONFIG_PATH_SIZE];
    // Where the services' control-interface client sockets are bound.
    char client_dir[CONFIG_PATH_SIZE];
    // hostapd's ctrl_interface directory; one socket per BSS interface.
    char hostapd_ctrl_dir[CONFIG_PATH_SIZE];
    char hostapd_program[CONFIG_PATH_SIZE];
    char hostapd_driver[CONFIG_IFNAME_SIZE]; // "nl80211" on a router
    // The AP interface of each band, "" when the router has no such radio.
    // SSID 0 is that interface; SSID n (1-4) is the BSS "IFACE-n".
    char band_iface[CONFIG_BANDS][CONFIG_IFNAME_SIZE];
    // hostapd's country_code ("" = the kernel's own domain).
    char country[CONFIG_COUNTRY_SIZE];
    // The wireless service's socket, where ipc_clientcall(1, ...) connects.
    char wireless_socket[CONFIG_PATH_SIZE];
    // The uplink (WISP) station: the interface of the uplink named "WISP"
    // ("" = none), wpa_supplicant's program ("" = one started by someone
    // else already serves the interface), its driver and ctrl_interface.
    char uplink_iface[CONFIG_IFNAME_SIZE];
    char supplicant_program[CONFIG_PATH_SIZE];
    char supplicant_driver[CONFIG_IFNAME_SIZE];
    char supplicant_ctrl_dir[CONFIG_PATH_SIZE];
};

struct linux_config {
    char led_dir[CONFIG_PATH_SIZE];
    char led_port[CONFIG_LED_PORTS][CONFIG_NAME_SIZE]; // "" = that LED is not there
    char led_all[CONFIG_LED_ALL_MAX][CONFIG_NAME_SIZE];
    uint32_t led_all_count; // 0 = every class device in led_dir
    char lan_bridge[CONFIG_IFNAME_SIZE];
    config_uplink uplinks[CONFIG_UPLINK_MAX];
    uint32_t uplink_count;
    config_interface interfaces[CONFIG_INTERFACE_MAX];
    uint32_t interface_count;
    int32_t wan_mode; // WAN_MODE_WIRED or WAN_MODE_WISP
    char dhcp_leases[CONFIG_PATH_SIZE];
    int32_t lease_format;
    char dhcp_conf[CONFIG_PATH_SIZE];
    char dhcp_control[CONFIG_PATH_SIZE]; // "" = none
    uint16_t webadmin_ports[CONFIG_PORT_MAX];
    uint32_t webadmin_port_count;
    char nft[CONFIG_PATH_SIZE];
    char state_dir[CONFIG_PATH_SIZE];
    char run_dir[CONFIG_PATH_SIZE];
    config_radio radio;
};

// Where a file was refused: the line (from 1) and what was wrong with it.
struct config_error {
    uint32_t line;
    char text[96];
};

// Fills *out with the defaults.
void config_defaults(linux_config *out);

// Parses the file's text (`size` bytes, not necessarily terminated) over the
// defaults. 0 = parsed; -1 = refused, with *error saying where and why (a
// key not known, a value missing, too long or out of range, a NUL byte, a
// key of one value given twice). *out is then the defaults.
int config_parse(const char *text, size_t size, linux_config *out, config_error *error);

// Reads and parses the file at `path` (a missing file is the defaults):
// 0; -1 refused (*error says where and why) or unreadable (error line 0).
int config_load(const char *path, linux_config *out, config_error *error);

// The configuration in force: the file read once, at the first call of any
// platform call. Null when the file exists but cannot be read or is refused:
// the calls that need it then fail.
const linux_config *config();

// For tests: read `path` instead of the default at the next config() (null:
// the default again). Not for use beside running calls.
void config_use_path(const char *path);

} // namespace tavrin_linux
