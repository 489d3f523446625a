/* libassist: the functions the outside host calls on behalf of the phone app,
 * and the records they take. Usable from C (C11) and C++; needs nothing but
 * this file and the C library's headers.
 *
 * Conventions shared by every family:
 * - every function returns an int: 0 (or a count) on success, a negative
 *   code on failure, numbered per function from -1 in the order of its
 *   checks; a null argument gives -1;
 * - records are plain fixed-layout structs in the device's byte order; their
 *   sizes and field offsets are part of the interface and are checked below;
 * - texts are NUL-terminated inside fixed fields and are written with their
 *   NUL only, so zero a record before a read;
 * - writes first read the current settings and return a code of their own
 *   when the request changes nothing;
 * - bands are named "2.4G" (band 0) and "5G" (band 1), compared exactly.
 *
 * Each family has a section of its own below. */
#ifndef ASSIST_H
#define ASSIST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ASS_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ASS_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Layout checks, in C as in C++. */
#define ASS_CHECK_SIZE(type, size) \
    ASS_STATIC_ASSERT(sizeof(type) == (size), #type " must be " #size " bytes")
#define ASS_CHECK_OFFSET(type, field, off) \
    ASS_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " must sit at byte " #off)

/* Marks the functions the library exports. */
#if defined(__GNUC__)
#define ASS_API __attribute__((visibility("default")))
#else
#define ASS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Advanced radio settings: channel and channel bandwidth of each band.
 * ====================================================================== */

/* One band's advanced settings (40 bytes; arrays have a stride of 40). */
typedef struct ass_wifi_adv_conf {
    char band[16];      /* "2.4G" or "5G" */
    uint32_t channel;   /* the band's channel; a write stores the low byte */
    uint32_t aux_value; /* reported by the reads, ignored by the write */
    char bandwidth[16]; /* "20", "40", "80", "20/40" or "20/40/80" */
} ass_wifi_adv_conf;
ASS_CHECK_SIZE(ass_wifi_adv_conf, 40);
ASS_CHECK_OFFSET(ass_wifi_adv_conf, band, 0);
ASS_CHECK_OFFSET(ass_wifi_adv_conf, channel, 16);
ASS_CHECK_OFFSET(ass_wifi_adv_conf, aux_value, 20);
ASS_CHECK_OFFSET(ass_wifi_adv_conf, bandwidth, 24);

/* Fills `out` for the named band.
 * 0 success; -1 `out` or `band` null; -2 `band` neither "2.4G" nor "5G";
 * -4 the band is not available; -5 reading the band's settings failed. */
ASS_API int get_ass_wifi_adv_conf_by_mode(ass_wifi_adv_conf *out, const char *band);

/* Fills out[0] for band 0 and, when `count` is 2 or more, out[1] for band 1;
 * never touches out[2] and beyond.
 * The number of records filled (1 or 2); -1 `count` <= 0 or `out` null;
 * -2 a band is not available; -3 reading a band's settings failed (a failure
 * on band 1 leaves out[0] complete and out[1].band written). */
ASS_API int get_all_ass_wifi_adv_conf(ass_wifi_adv_conf *out, int count);

/* Applies `conf` (channel and bandwidth) to the band it names.
 * 0 success; -1 `conf` null; -2 `band` neither "2.4G" nor "5G"; -3 reading
 * the current settings failed; -4 the record changes nothing (all 40 bytes,
 * `aux_value` aside, equal what a read into a zeroed record gives); -5
 * reading the band's settings failed; -6 writing them failed. A bandwidth
 * text outside the table keeps the band's bandwidth. */
ASS_API int set_ass_wifi_adv_conf(const ass_wifi_adv_conf *conf);

/* ======================================================================
 * Switches and schedules: the Wi-Fi switch, the LED mode and the weekly
 * Wi-Fi and LED schedules.
 *
 * A schedule is a list of switching points. For each day, the k-th "0"
 * point of the day is paired with the k-th "1" point of the same day, in
 * the order given (nothing is sorted), into a window from the "0" time to
 * the "1" time, which may pass midnight. Equal windows on several days
 * become one window with several days, and at most six windows are kept:
 * further ones are dropped without an error. A "0" point without a "1"
 * point to pair with on its day is dropped, since a window without an end
 * cannot be kept; a spare "1" point is ignored. Conversion fails for a day
 * outside "1" to "7", a time of negative minutes, or an onoff other than
 * "0" and "1". A read lists, window by window, each day of the window
 * (Sunday first) as its "0" point followed by its "1" point, at most 100
 * points.
 * ====================================================================== */

#define ASS_TIMER_ITEMS_MAX 100

/* One switching point (48 bytes). */
typedef struct ass_timer_item {
    char day[16];   /* "1" Monday .. "6" Saturday, "7" Sunday */
    char time[16];  /* "HH:MM" */
    char onoff[16]; /* "0": a window starts (switched off); "1": it ends */
} ass_timer_item;
ASS_CHECK_SIZE(ass_timer_item, 48);
ASS_CHECK_OFFSET(ass_timer_item, day, 0);
ASS_CHECK_OFFSET(ass_timer_item, time, 16);
ASS_CHECK_OFFSET(ass_timer_item, onoff, 32);

/* The switches and both schedules (9640 bytes). */
typedef struct ass_switch_conf {
    char wifi_switch[16];   /* "ON" or "OFF" */
    char led_mode[16];      /* "ON", "OFF" or "TIMER" */
    int32_t wifi_timer_num; /* points in wifi_timer, 0-100 */
    ass_timer_item wifi_timer[ASS_TIMER_ITEMS_MAX];
    int32_t led_timer_num; /* points in led_timer, 0-100 */
    ass_timer_item led_timer[ASS_TIMER_ITEMS_MAX];
} ass_switch_conf;
ASS_CHECK_SIZE(ass_switch_conf, 9640);
ASS_CHECK_OFFSET(ass_switch_conf, wifi_switch, 0);
ASS_CHECK_OFFSET(ass_switch_conf, led_mode, 16);
ASS_CHECK_OFFSET(ass_switch_conf, wifi_timer_num, 32);
ASS_CHECK_OFFSET(ass_switch_conf, wifi_timer, 36);
ASS_CHECK_OFFSET(ass_switch_conf, led_timer_num, 4836);
ASS_CHECK_OFFSET(ass_switch_conf, led_timer, 4840);

/* Switches Wi-Fi (the 2.4G radio) on for "ON", off for "OFF"; any other
 * text, and a switch already in that state, writes nothing and gives 0.
 * 0 success; -1 null; -2 reading the radio settings failed; -3 writing
 * them failed. */
ASS_API int set_ass_switch_conf_wifi(const char *wifi_switch);

/* Writes "ON" or "OFF" into `out` (16 bytes; may be wifi_switch).
 * 0 success; -1 null; -3 reading the radio settings failed. */
ASS_API int get_ass_wifi_switch_conf(char *out);

/* Replaces the Wi-Fi schedule with the windows made of wifi_timer.
 * 0 success; -1 null or wifi_timer_num outside 0-100; -2 clearing the old
 * schedule failed; -3 the points do not convert (the schedule is left
 * empty); -4 adding a window failed (the windows added before stay). */
ASS_API int set_ass_switch_conf_wtimer(const ass_switch_conf *conf);

/* Fills wifi_timer and wifi_timer_num from the stored Wi-Fi schedule.
 * 0 success, also when the 100-point limit cut the list; -1 null or
 * reading the schedule failed. */
ASS_API int get_ass_wifi_timer(ass_switch_conf *conf);

/* Sets the LED mode: "ON" stores no window, "OFF" one window over the
 * whole week (00:00-23:59 every day), "TIMER" the windows made of
 * led_timer (none for zero points, which acts like "ON"). Only the
 * schedule of the daemon's LED record changes.
 * 0 success; -1 null or led_timer_num outside 0-100; -2 led_mode none of
 * the three texts; -3 reading the LED record failed; -4 writing it failed
 * ("ON", "OFF"); -5 the points do not convert; -6 writing it failed
 * ("TIMER"). */
ASS_API int set_ass_switch_conf_led(const ass_switch_conf *conf);

/* Fills led_timer and led_timer_num from the LED schedule, and led_mode:
 * "TIMER" when any window is stored (so a mode set to "OFF" reads back as
 * "TIMER" with 14 points), else "OFF" while the daemon holds the LEDs
 * dark, else "ON".
 * 0 success; -1 null; -2 reading the LED record failed. */
ASS_API int get_ass_led_timer(ass_switch_conf *conf);

/* get_ass_wifi_timer, get_ass_led_timer, then get_ass_wifi_switch_conf
 * into wifi_switch; the first failure ends the call.
 * 0 success; -1 null; -2 the Wi-Fi schedule, -3 the LED schedule, -4 the
 * Wi-Fi switch could not be read. */
ASS_API int get_ass_switch_conf(ass_switch_conf *conf);

/* ======================================================================
 * Wi-Fi settings: each SSID's name, security, key, switches and MAC filter.
 * Two bands with SSID numbers 0-4 each.
 * ====================================================================== */

#define ASS_MAC_LIST_MAX 32

/* One SSID (1644 bytes; arrays have a stride of 1644). The reads write each
 * text with its NUL only and leave `ext_valid`, the gap and the `mac_list`
 * entries and `host_names` slots past `mac_num` as the caller's buffer held
 * them: zero the record first. */
typedef struct ass_wifi_conf {
    int32_t ssid_index;         /* 0-4 within the band */
    char band[16];              /* "2.4G" or "5G" */
    char ssid[33];              /* network name, at most 32 characters */
    char security[64];          /* "open", "share", "wpa", "wpa2", "wpapsk", "wpa2psk", "wpapskwpa2psk" */
    char cipher[64];            /* "none", "wep", "tkip", "aes", "aestkip" */
    char key[65];               /* pre-shared key, at most 64 characters; only in the PSK modes */
    uint8_t reserved_246[2];    /* never written by the reads */
    int32_t ext_valid;          /* 1: the write applies the fields from enable_text on, too */
    char enable_text[16];       /* "yes" or "no"; "yes" also while the schedule holds it off */
    char flag_plain_text[16];   /* "yes" or "no" */
    char flag_inverse_text[16]; /* "yes" or "no" */
    uint8_t hw_addr[6];         /* reported only */
    char fixed_text[18];        /* always "no" */
    int32_t fixed_value;        /* always 1 */
    char mac_filter_mode[64];   /* "black", "white" or "disable" */
    int32_t mac_num;            /* filter entries, 0-32 */
    uint8_t mac_list[ASS_MAC_LIST_MAX][6];
    char host_names[ASS_MAC_LIST_MAX][33]; /* slot i: host name of mac_list[i], terminated */
} ass_wifi_conf;
ASS_CHECK_SIZE(ass_wifi_conf, 1644);
ASS_CHECK_OFFSET(ass_wifi_conf, ssid_index, 0);
ASS_CHECK_OFFSET(ass_wifi_conf, band, 4);
ASS_CHECK_OFFSET(ass_wifi_conf, ssid, 20);
ASS_CHECK_OFFSET(ass_wifi_conf, security, 53);
ASS_CHECK_OFFSET(ass_wifi_conf, cipher, 117);
ASS_CHECK_OFFSET(ass_wifi_conf, key, 181);
ASS_CHECK_OFFSET(ass_wifi_conf, reserved_246, 246);
ASS_CHECK_OFFSET(ass_wifi_conf, ext_valid, 248);
ASS_CHECK_OFFSET(ass_wifi_conf, enable_text, 252);
ASS_CHECK_OFFSET(ass_wifi_conf, flag_plain_text, 268);
ASS_CHECK_OFFSET(ass_wifi_conf, flag_inverse_text, 284);
ASS_CHECK_OFFSET(ass_wifi_conf, hw_addr, 300);
ASS_CHECK_OFFSET(ass_wifi_conf, fixed_text, 306);
ASS_CHECK_OFFSET(ass_wifi_conf, fixed_value, 324);
ASS_CHECK_OFFSET(ass_wifi_conf, mac_filter_mode, 328);
ASS_CHECK_OFFSET(ass_wifi_conf, mac_num, 392);
ASS_CHECK_OFFSET(ass_wifi_conf, mac_list, 396);
ASS_CHECK_OFFSET(ass_wifi_conf, host_names, 588);

/* Fills `out` for SSID `ssid_index` of `band`. A PSK mode with an empty key
 * reads as "open"/"none"; a code without a name leaves its text field as it
 * was; a black list wins over a white one, and with neither the mode is
 * "disable" and `mac_num` keeps its value.
 * 0 success; -1 `out` null, `ssid_index` negative or `band` null; -2 `band`
 * neither "2.4G" nor "5G"; -4 `ssid_index` 5 or more; -5 the SSID could not
 * be read (nothing written); -6 the schedule service failed (only asked for
 * a switched-off SSID; the record is then partly filled). */
ASS_API int get_ass_wifi_conf_by_id(ass_wifi_conf *out, int ssid_index, const char *band);

/* Fills out[0], out[1], ... without gaps for SSIDs 0-4 of `band`, stopping
 * once `count` records are filled; an SSID that cannot be read is skipped.
 * The number of records filled (0-5); -1 `count` <= 0, `out` or `band` null;
 * -2 `band` neither "2.4G" nor "5G"; -4 the schedule service failed (the
 * call ends there: earlier records complete, the current one partly filled). */
ASS_API int get_all_ass_wifi_conf_by_mode(ass_wifi_conf *out, int count, const char *band);

/* The same for band 0 SSIDs 0-4, then band 1 SSIDs 0-4; SSIDs after the
 * `count`-th record are not read at all.
 * The number of records filled (0-10); -1 `count` <= 0 or `out` null; -2 the
 * schedule service failed. */
ASS_API int get_all_ass_wifi_conf(ass_wifi_conf *out, int count);

/* Applies `conf` to the SSID it names: the name (at most 32 characters
 * stored), security, cipher and key, and with `ext_valid` 1 the three
 * switches and the MAC filter ("black"/"white" replace that list with the
 * `mac_num` entries of `mac_list`, "disable" clears both lists and switches
 * the filter off, any other text leaves the filter). A key needs a PSK
 * security mode and gets at most 64 characters; an empty key stores
 * "open"/"none" and keeps the old key. Writing SSID 0 of either band marks
 * the router's quick setup done while it is pending.
 * 0 success; -1 `conf` null; -2 `ssid_index` not 0-4; -3 `band` neither
 * "2.4G" nor "5G"; -5 reading the current settings failed; -6 the record
 * changes nothing (the first 248 bytes, or all 1644 with `ext_valid` 1,
 * equal a read into a zeroed record, `ext_valid` and `hw_addr` aside); -7
 * reading the SSID failed; -9 a key with a security mode that is not a PSK
 * mode; -10 the platform refused the SSID record (an unknown cipher name
 * reaches it as code 255); from here on what was done stays: -11
 * `ext_valid` 1 and `mac_num` above 32 (the SSID was written, the filter
 * untouched); -12 / -13 adding a black / white list entry failed (that
 * list cleared, the entries before added); -14 switching the filter off
 * failed (both lists cleared); -15 marking the quick setup done failed. */
ASS_API int set_ass_wifi_conf(const ass_wifi_conf *conf);

/* ======================================================================
 * WISP uplink: the upstream network the router joins as its uplink.
 * ====================================================================== */

/* The upstream network chosen in the app (252 bytes). Only the bytes up to
 * `bandwidth` and at most 6 bytes of `bandwidth` (the longest text "20/40"
 * with its NUL) are read, so a host whose `bandwidth` field is shorter than
 * 16 bytes is safe as long as it holds its text with the NUL. */
typedef struct ass_wisp_conf {
    char ssid[33];      /* at most the first 32 characters are sent */
    uint8_t bssid[6];   /* the upstream access point, raw bytes */
    char key[65];       /* at most the first 64 characters are sent */
    char security[64];  /* "open", "share", "wpa", "wpa2", "wpapsk", "wpa2psk", "wpapskwpa2psk" */
    char cipher[64];    /* "none", "wep", "tkip", "aes", "aestkip" */
    int32_t channel;    /* only the low 16 bits are sent */
    char bandwidth[16]; /* "20", "40", "80" or "20/40" (sent as 40) */
} ass_wisp_conf;
ASS_CHECK_SIZE(ass_wisp_conf, 252);
ASS_CHECK_OFFSET(ass_wisp_conf, ssid, 0);
ASS_CHECK_OFFSET(ass_wisp_conf, bssid, 33);
ASS_CHECK_OFFSET(ass_wisp_conf, key, 39);
ASS_CHECK_OFFSET(ass_wisp_conf, security, 104);
ASS_CHECK_OFFSET(ass_wisp_conf, cipher, 168);
ASS_CHECK_OFFSET(ass_wisp_conf, channel, 232);
ASS_CHECK_OFFSET(ass_wisp_conf, bandwidth, 236);

/* Hands the upstream network to the WISP service. A security, cipher or
 * bandwidth text outside the tables is no error here: it travels as the
 * codes 255, 255 and 0, and the service judges it.
 * 0 the service took the settings; -1 `conf` null (nothing sent); -2 the
 * service refused them or could not be reached. */
ASS_API int set_ass_wisp_conf(const ass_wisp_conf *conf);

/* Reads the configured upstream network's BSSID from the WISP service's
 * configuration file into out[0..5], only while WISP is enabled there.
 * 0 success; -1 `out` null; -2 the file cannot be opened or read, or is
 * not a regular file (a FIFO, a device, a directory); -3 WISP is not
 * enabled; -4 no BSSID, or an empty one; -5 the BSSID is not six
 * hexadecimal bytes of one or two digits separated by ":". `out` is left
 * untouched on every failure. */
ASS_API int get_ass_wisp_bssid(uint8_t *out);

/* ======================================================================
 * Device and host information: the LAN hosts the router counts as alive,
 * and the router's own description. Read only.
 * ====================================================================== */

#define ASS_HOST_INFO_MAX 256 /* the most hosts the platform reports */

/* One LAN host (72 bytes; arrays have a stride of 72). Zeroed, then filled. */
typedef struct ass_host_info {
    char name[32];     /* the host's name up to its first NUL, at most 31
                        * characters: always NUL-terminated */
    char dev_type[16]; /* "pc", "phone", "pad" or "other" */
    uint8_t mac[6];    /* hardware address */
    uint8_t pad_54[2];
    uint32_t ip;    /* IPv4, network order (the platform's form) */
    uint32_t flag4; /* 1 when the platform's state bit 4 is set, else 0 */
    uint32_t aux;   /* the platform's value, passed on unchanged */
    uint32_t flag5; /* 1 when the platform's state bit 5 is set, else 0 */
} ass_host_info;
ASS_CHECK_SIZE(ass_host_info, 72);
ASS_CHECK_OFFSET(ass_host_info, name, 0);
ASS_CHECK_OFFSET(ass_host_info, dev_type, 32);
ASS_CHECK_OFFSET(ass_host_info, mac, 48);
ASS_CHECK_OFFSET(ass_host_info, ip, 56);
ASS_CHECK_OFFSET(ass_host_info, flag4, 60);
ASS_CHECK_OFFSET(ass_host_info, aux, 64);
ASS_CHECK_OFFSET(ass_host_info, flag5, 68);

/* The router's description (588 bytes). get_ass_dev_info never clears it:
 * a field it cannot fill keeps the caller's bytes, and no byte past 585
 * (the end of if2_mac) is ever written, nor bytes 324-579. */
typedef struct ass_dev_info {
    uint32_t addr_valid;   /* set to 1 when an uplink's address was read; never set to 0 */
    uint8_t wan1_addr[16]; /* the "WAN1" uplink's address (bytes 28-43 of its record) */
    uint32_t wan1_info_a;  /* its word at 68 */
    uint32_t wan1_info_b;  /* its word at 76 */
    uint8_t wisp_addr[16]; /* the same of the "WISP" uplink */
    uint32_t wisp_info_a;
    uint32_t wisp_info_b;
    uint32_t if1_info[4]; /* interface 1's four words, passed on unchanged */
    char version[128];    /* firmware version: "Z9K", or the text before its first "-" */
    char model[128];      /* update model */
    uint8_t reserved_324[256];
    uint8_t if2_mac[6]; /* interface 2's hardware address */
    uint8_t reserved_586[2];
} ass_dev_info;
ASS_CHECK_SIZE(ass_dev_info, 588);
ASS_CHECK_OFFSET(ass_dev_info, addr_valid, 0);
ASS_CHECK_OFFSET(ass_dev_info, wan1_addr, 4);
ASS_CHECK_OFFSET(ass_dev_info, wan1_info_a, 20);
ASS_CHECK_OFFSET(ass_dev_info, wan1_info_b, 24);
ASS_CHECK_OFFSET(ass_dev_info, wisp_addr, 28);
ASS_CHECK_OFFSET(ass_dev_info, wisp_info_a, 44);
ASS_CHECK_OFFSET(ass_dev_info, wisp_info_b, 48);
ASS_CHECK_OFFSET(ass_dev_info, if1_info, 52);
ASS_CHECK_OFFSET(ass_dev_info, version, 68);
ASS_CHECK_OFFSET(ass_dev_info, model, 196);
ASS_CHECK_OFFSET(ass_dev_info, if2_mac, 580);

/* Fills hosts[0..m-1] with the first m of the hosts alive now, in the
 * platform's order, m the smaller of `count` and their number (at most 256);
 * records past the m-th are untouched. Returns m (1 or more); -1 null or
 * count <= 0; -2 the platform reports no host; -3 no memory for the
 * platform's table (about 104 KiB, taken from the heap for the call). On a
 * negative result nothing is written. */
ASS_API int get_ass_host_info(ass_host_info *hosts, int count);

/* Fills the fields of `info` that the router can describe: the "WAN1"
 * address when the WAN mode is 3, the "WISP" address, interface 1's words
 * and interface 2's hardware address, the version (written only when the
 * text holds "Z9KP" or a "-") and the model; version and model are
 * NUL-padded, and a text of 127 characters or more is cut to 127 and ends
 * with a NUL in byte 127.
 * 0 success; -1 null; -2 the WAN configuration could not be read (nothing
 * written). */
ASS_API int get_ass_dev_info(ass_dev_info *info);

/* ======================================================================
 * Account, mode and notifications: the administrator password, the
 * assistant mode, the quick-setup state, applying or deferring Wi-Fi
 * changes, the device record and Wi-Fi change notifications.
 * The password is a secret: the library never logs or prints it.
 * ====================================================================== */

/* A Wi-Fi change, as wifi_change_msg_recv reports it (8 bytes). */
typedef struct wifi_change_info {
    int32_t band;  /* 0 = "2.4G", 1 = "5G" */
    int32_t value; /* the service's payload word, unchanged */
} wifi_change_info;
ASS_CHECK_SIZE(wifi_change_info, 8);
ASS_CHECK_OFFSET(wifi_change_info, band, 0);
ASS_CHECK_OFFSET(wifi_change_info, value, 4);

/* Sets the administrator ("admin") password; a longer one is cut to its
 * first 64 characters.
 * 0 success; -1 null; -2 no account entries; -3 no "admin" entry; -4 the
 * platform refused the change. */
ASS_API int set_login_passwd(const char *passwd);

/* Copies the administrator password into `buf`: at most size - 1
 * characters, always NUL-terminated; nothing is written on failure.
 * 0 success; -1 null or size <= 0; -2 no account entries; -3 no "admin"
 * entry. */
ASS_API int get_login_passwd(char *buf, int size);

/* Mode 1 switches the LAN DHCP server off, mode 0 on (the record is written
 * only when the switch has to change), then sets the platform's mode. Any
 * other mode: 0 with nothing done. The switch is not undone when the mode
 * call fails.
 * Mode 1: 0; -1 reading, -2 writing the DHCP record failed; -3 the mode
 * call failed. Mode 0: 0; -4, -5, -6 for the same failures. */
ASS_API int set_ass_mode(int mode);

/* *flag = 1 when the router's first quick setup is finished, else 0.
 * 0 success; -1 null. */
ASS_API int get_ass_fast_config_flag(int *flag);

/* Asks the wireless service to apply the band's pending changes now.
 * 0 success; -1 null; -2 band neither "2.4G" nor "5G"; -3 the service
 * call failed. */
ASS_API int set_ass_wifi_apply_immediately(const char *band);

/* Sets the band's deferral period of Wi-Fi changes (the service's unit).
 * 0 success; -1 null or period <= 0; -2 band neither "2.4G" nor "5G";
 * -3 the service call failed. */
ASS_API int set_ass_wifi_defer_timer_period(const char *band, int period);

/* Sends the device service the 6 bytes at `mac` and the two integers.
 * -1 null; otherwise the device service's own result (0 = success). */
ASS_API int set_T5_info(const unsigned char *mac, int info_a, int info_b);

/* Opens the Wi-Fi change event socket (close-on-exec, never descriptor 0).
 * The host waits on it with its own means (select, poll).
 * The descriptor (> 0), or -1. */
ASS_API int create_nlk_grp_socket(void);

/* Reads one message from `fd`. 1 a Wi-Fi change, written to `out` unless
 * it is null (the message is consumed either way); 0 a message of another
 * group or code; -1 a negative descriptor or a receive error. */
ASS_API int wifi_change_msg_recv(int fd, wifi_change_info *out);

/* Closes `fd` when it is greater than 0; a descriptor of 0 or less is left
 * alone. Always 0. */
ASS_API int del_nlk_grp_socket(int fd);

#ifdef __cplusplus
}
#endif

#endif
