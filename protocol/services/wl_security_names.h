/* The names of the security and cipher codes that the platform's wireless
 * records carry (wl_ssid_cfg, wisp_radio_rec): the phone app's names, lower
 * case. Each list is indexed by code; NULL where a code has no name.
 * libassist translates with them, the tools show codes by them. */
#ifndef SERVICES_WL_SECURITY_NAMES_H
#define SERVICES_WL_SECURITY_NAMES_H

#define WL_MAX_SECURITY_CODE 8u
#define WL_MAX_CIPHER_CODE 4u
/* Whether a security code is one of a pre-shared key ("wpapsk", "wpa2psk",
 * "wpapskwpa2psk"): the codes whose SSIDs have a key. */
#define WL_PSK_SECURITY(code) ((code) >= 6u && (code) <= 8u)

/* clang-format off */
#define WL_SECURITY_NAMES {"open", "share", NULL, "wpa", "wpa2", NULL, "wpapsk", "wpa2psk", "wpapskwpa2psk"}
#define WL_CIPHER_NAMES {"none", "wep", "tkip", "aes", "aestkip"}
/* clang-format on */

#endif
