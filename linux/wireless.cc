// The Wi-Fi calls have no stock-Linux counterpart in this library yet (the
// radios come with hostapd later): each returns the failure its header
// names, and changes nothing.
#include "tavrin_wireless.h"

extern "C" int wl_get_ssid(int, int, wl_ssid_cfg *) { return -1; }

extern "C" int wl_set_ssid(int, int, wl_ssid_cfg *) { return -1; }

extern "C" int wireless_mac_filter_dump(int, int, int, int, uint8_t *) { return -1; }

extern "C" int wireless_mac_filter_set(int, int, int, int, const uint8_t *) { return -1; }
