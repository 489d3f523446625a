// The radio services' pure conversions: the platform's codes and records in
// hostapd's and wpa_supplicant's terms and back, the radio plan, the MAC
// filter, the schedule, the uplink and the settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bss_config.h"
#include "mac_acl.h"
#include "radio_plan.h"
#include "security_map.h"
#include "services/wl_radio_cfg.h"
#include "wifi_schedule.h"
#include "wisp_link.h"

namespace {

using namespace radio;

// An accepted pair makes a full round: ap_security turns the codes into hostapd's terms,
// out_ap_security writes them as settings, and security_codes must lead back to the same two
// codes. A refused pair is checked for its result only.
TEST(SecurityMap, EveryCodePairToHostapdAndBack)
{
    struct Case {
        uint8_t security, cipher;
        int result;
        uint8_t wpa, pairwise;
        const char *lines;
    };
    // The wpa column is a bit mask, 1 for WPA and 2 for WPA2, and it decides which cipher lines
    // appear. Code 6 gives 1 and only wpa_pairwise, code 7 gives 2 and only rsn_pairwise, and code
    // 8 gives 3 and so both lines.
    const Case cases[] = {
        {0, 0, 0, 0, 0, "auth_algs=1\nwpa=0\n"},
        {0, 3, -1, 0, 0, ""}, // open with a cipher would read back as "none"
        {1, 1, -1, 0, 0, ""}, // WEP shared key
        {2, 3, -1, 0, 0, ""}, // no name
        {3, 2, -1, 0, 0, ""}, // 802.1X needs a RADIUS server
        {4, 3, -1, 0, 0, ""},
        {5, 3, -1, 0, 0, ""},
        {6, 2, 0, 1, PAIR_TKIP, "auth_algs=1\nwpa=1\nwpa_key_mgmt=WPA-PSK\nwpa_pairwise=TKIP\n"},
        {7, 3, 0, 2, PAIR_CCMP, "auth_algs=1\nwpa=2\nwpa_key_mgmt=WPA-PSK\nrsn_pairwise=CCMP\n"},
        {8, 4, 0, 3, PAIR_CCMP | PAIR_TKIP,
         "auth_algs=1\nwpa=3\nwpa_key_mgmt=WPA-PSK\nwpa_pairwise=CCMP TKIP\nrsn_pairwise=CCMP TKIP\n"},
        {7, 0, -1, 0, 0, ""}, // a pre-shared key needs a cipher
        {7, 1, -1, 0, 0, ""},
        {7, 5, -1, 0, 0, ""},
        {9, 3, -1, 0, 0, ""},
        {255, 255, -1, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "security " << int(c.security) << " cipher " << int(c.cipher));
        wpa_security sec{};
        ASSERT_EQ(ap_security(c.security, c.cipher, &sec), c.result);
        if (c.result != 0)
            continue;
        EXPECT_EQ(sec.wpa, c.wpa);
        EXPECT_EQ(sec.pairwise, c.pairwise);
        char buf[256];
        text_out out;
        out_init(&out, buf, sizeof buf);
        out_ap_security(&out, sec);
        EXPECT_EQ(std::string(buf, out.len), c.lines);
        // No accepted row uses 99, so a security_codes that returned 0 without filling in both
        // values would fail the comparisons below.
        uint8_t security = 99, cipher = 99;
        ASSERT_EQ(security_codes(sec, &security, &cipher), 0);
        EXPECT_EQ(security, c.security);
        EXPECT_EQ(cipher, c.cipher);
    }
}

TEST(SecurityMap, WhatHostapdRunsWithoutACodeHasNone)
{
    uint8_t s = 0, c = 0;
    EXPECT_EQ(security_codes({2, MGMT_OTHER, PAIR_CCMP}, &s, &c), -1);            // SAE
    // One unnamed method spoils the whole set: MGMT_PSK with CCMP alone reads back as 7 and 3, but
    // with MGMT_OTHER beside it there is no code, rather than one that hides half of what runs.
    EXPECT_EQ(security_codes({2, MGMT_PSK | MGMT_OTHER, PAIR_CCMP}, &s, &c), -1); // PSK and SAE
    EXPECT_EQ(security_codes({2, MGMT_PSK, PAIR_OTHER}, &s, &c), -1);             // GCMP
    EXPECT_EQ(security_codes({3, MGMT_EAP, PAIR_CCMP}, &s, &c), -1);
    // Reading back covers more than setting up: 4 with 3 is reported here, although ap_security
    // refuses that same pair.
    ASSERT_EQ(security_codes({2, MGMT_EAP, PAIR_CCMP}, &s, &c), 0); // a RADIUS network someone else set up
    EXPECT_EQ(s, 4);
    EXPECT_EQ(c, 3);
}

TEST(SecurityMap, StationTakesAnyCipherOfAPreSharedKeyNetwork)
{
    wpa_security sec{};
    // Cipher 0 means either cipher for a station, which adapts to the access point it finds.
    // ap_security refuses the same 7 with 0, because an access point has to announce a definite
    // cipher.
    ASSERT_EQ(station_security(7, 0, &sec), 0);
    EXPECT_EQ(sec.pairwise, PAIR_CCMP | PAIR_TKIP);
    EXPECT_EQ(station_security(1, 1, &sec), -1);
    EXPECT_EQ(station_security(3, 0, &sec), -1);
    EXPECT_EQ(station_security(0, 3, &sec), -1);
}

TEST(SecurityMap, PreSharedKeyForms)
{
    // Both 64-character rows have the same length, and 'g' is the first letter past the hex
    // digits, so only the digit check tells them apart.
    const std::string hex64(64, 'a');
    // A passphrase has 8 to 63 printable ASCII characters, and the rows of 7, 8, 63 and 64 sit on
    // those edges. The newline, tab and accented rows are 12, 10 and 11 bytes long, so it is their
    // bytes and not their length that refuse them.
    struct Case {
        std::string key;
        psk_form form;
    } cases[] = {
        {"1234567", PSK_INVALID},
        {"12345678", PSK_PASSPHRASE},
        {std::string(63, 'x'), PSK_PASSPHRASE},
        {hex64, PSK_HEX},
        {std::string(64, 'g'), PSK_INVALID},
        {"with\nnewline", PSK_INVALID},
        {"tab\tinside", PSK_INVALID},
        {"caf\xc3\xa9-latte", PSK_INVALID},
        {"spaces are fine ", PSK_PASSPHRASE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(psk_form_of(c.key.data(), c.key.size()), c.form) << c.key;
}

// Builds an enabled record with the right size field, which the tests then spoil one field at a
// time. Zeroing it first and copying at most one byte less than each field keeps the name and the
// key terminated, even when the text is too long.
wl_ssid_cfg record(const char *name, uint8_t security, uint8_t cipher, const char *key)
{
    wl_ssid_cfg cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.size = WL_SSID_CFG_SIZE;
    cfg.enable = 1;
    std::strncpy(cfg.ssid, name, sizeof cfg.ssid - 1);
    cfg.security = security;
    cfg.cipher = cipher;
    std::strncpy(cfg.key, key, sizeof cfg.key - 1);
    return cfg;
}

// The two failures differ: -1 is for a record whose form is broken, by a wrong size or an
// unterminated string, and -2 is for a well-formed record whose name, key or security cannot be
// used.
TEST(BssConfig, WhatTheServiceTakes)
{
    wl_ssid_cfg ok = record("Home", 7, 3, "passphrase");
    EXPECT_EQ(bss_check(ok), 0);
    wl_ssid_cfg c = ok;
    c.size = 387;
    EXPECT_EQ(bss_check(c), -1);
    c = ok;
    // Filling the whole array removes the terminator, so bss_check has to look for it within the
    // field and may not call strlen on the name.
    std::memset(c.ssid, 'a', sizeof c.ssid);
    EXPECT_EQ(bss_check(c), -1);
    c = ok;
    std::memset(c.key, 'a', sizeof c.key);
    EXPECT_EQ(bss_check(c), -1);
    EXPECT_EQ(bss_check(record("", 0, 0, "")), -2);
    EXPECT_EQ(bss_check(record("Home", 7, 3, "short")), -2);
    EXPECT_EQ(bss_check(record("Home", 7, 3, "")), -2);
    // The key is good here. The pair 4 and 3 is what fails, because ap_security has no settings
    // for it, and bss_check reports that as -2.
    EXPECT_EQ(bss_check(record("Home", 4, 3, "passphrase")), -2);
    EXPECT_EQ(bss_check(record("Open", 0, 0, "")), 0);
    // An open network writes no key setting, so a left-over key does not make the record unusable.
    EXPECT_EQ(bss_check(record("Open", 0, 0, "a key hostapd never sees")), 0);
}

// Follows one record out and back: out_bss writes it as a section of hostapd's file, then
// bss_overlay lays what hostapd reports over the stored record, replacing only what hostapd knows.
TEST(BssConfig, SectionOfASecondBssAndWhatHostapdReportsBack)
{
    // A name with a newline and '=' goes as hex: it cannot add a setting.
    wl_ssid_cfg cfg = record("a\nwpa=0", 8, 4, std::string(64, 'b').c_str());
    cfg.flag_inverse = 1;
    const uint8_t bssid[6] = {2, 0, 0, 0, 1, 3};
    // These values can be found again in the text below: wlan0-2 after bss=, the address after
    // bssid=, the 1 after macaddr_acl=, and the two paths as the accept and deny files.
    const bss_place place = {"wlan0-2", "/tmp/ctrl", false, bssid, false, 1, "/tmp/a", "/tmp/d"};
    char buf[1024];
    text_out out;
    out_init(&out, buf, sizeof buf);
    out_bss(&out, cfg, place);
    // ssid2 takes the name as hex: 61 0a 77 70 61 3d 30 is 'a', the newline and \"wpa=0\". The key
    // of 64 hex digits goes out as wpa_psk, the raw key, and not as a passphrase.
    EXPECT_EQ(std::string(buf, out.len),
              "bss=wlan0-2\nbssid=02:00:00:00:01:03\nctrl_interface=/tmp/ctrl\nssid2=610a7770613d30\n"
              "ignore_broadcast_ssid=1\nauth_algs=1\nwpa=3\nwpa_key_mgmt=WPA-PSK\nwpa_pairwise=CCMP TKIP\n"
              "rsn_pairwise=CCMP TKIP\nwpa_psk=" +
                  std::string(64, 'b') + "\nmacaddr_acl=1\naccept_mac_file=/tmp/a\ndeny_mac_file=/tmp/d\n");

    // The name and the security differ from those in cfg, so the checks can tell overlaid values
    // from stored ones.
    hostapd_config running{};
    std::memcpy(running.bssid, bssid, 6);
    std::memcpy(running.ssid, "new", 3);
    // The running name is counted by its length, while the record wants a terminated string, so
    // bss_overlay has to convert between the two.
    running.ssid_length = 3;
    running.security = {1, MGMT_PSK, PAIR_TKIP};
    wl_ssid_cfg back = cfg;
    // A marker in bytes that hostapd knows nothing about; it shows that the overlay does not
    // rebuild the record from zero.
    back.reserved_120[7] = 0x5a;
    bss_overlay(running, &back);
    EXPECT_STREQ(back.ssid, "new");
    EXPECT_EQ(back.security, 6);
    EXPECT_EQ(back.cipher, 2);
    EXPECT_EQ(0, std::memcmp(back.hw_addr, bssid, 6));
    EXPECT_EQ(back.reserved_120[7], 0x5a); // the platform's own bytes stay
    EXPECT_STREQ(back.key, cfg.key);
    // Security without a code is reported as 255 and 255, a pair ap_security refuses, so such a
    // record cannot be mistaken for an open network or sent back as a valid setting.
    running.security = {2, MGMT_OTHER, PAIR_CCMP};
    bss_overlay(running, &back);
    EXPECT_EQ(back.security, 255);
    EXPECT_EQ(back.cipher, 255);
}

TEST(BssConfig, BssidsOfTheSsids)
{
    const uint8_t global[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe};
    uint8_t out[6];
    // Index 0 is the global address itself, with no bit changed.
    bssid_for(global, 0, out);
    EXPECT_EQ(0, std::memcmp(out, global, 6));
    // Only the last byte counts up, and it wraps without a carry: 0xfe + 3 is 0x101, which leaves
    // 0x01 and keeps 0x4d before it. The first byte gains 0x02, the bit that marks a locally
    // administered address.
    bssid_for(global, 3, out);
    const uint8_t third[6] = {0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x01};
    EXPECT_EQ(0, std::memcmp(out, third, 6));
}

// The results name the reason for a refusal: -1 for a band or channel that cannot be used, -2 for
// a width the channel cannot have, -3 for an unknown bandwidth code.
TEST(RadioPlan, ChannelsAndBandwidthsOfEachBand)
{
    struct Case {
        int band;
        uint8_t channel, code;
        int result;
        const char *lines;
    };
    // The second 20 MHz half must exist: channel 3 extends upward, but 11 extends downward, as 15
    // is not a channel. Channel 0 on band 0 becomes 6. On 5 GHz, 44 lies in the 80 MHz block 36 to
    // 48, whose centre is 42, and 153 pairs downward with 149. Channel 165 has no partner, so
    // automatic width falls back to 20 while an explicit 40 fails with -2.
    const Case cases[] = {
        {0, 6, WL_BANDWIDTH_20, 0, "hw_mode=g\nchannel=6\nieee80211n=1\nwmm_enabled=1\n"},
        {0, 3, WL_BANDWIDTH_40, 0, "hw_mode=g\nchannel=3\nieee80211n=1\nwmm_enabled=1\nht_capab=[HT40+]\n"},
        {0, 11, WL_BANDWIDTH_20_40, 0, "hw_mode=g\nchannel=11\nieee80211n=1\nwmm_enabled=1\nht_capab=[HT40-]\n"},
        {0, 0, WL_BANDWIDTH_AUTO, 0, "hw_mode=g\nchannel=6\nieee80211n=1\nwmm_enabled=1\nht_capab=[HT40+]\n"},
        {0, 6, WL_BANDWIDTH_80, -2, ""},
        {0, 14, WL_BANDWIDTH_20, -1, ""},
        {0, 36, WL_BANDWIDTH_20, -1, ""},
        {0, 6, 1, -3, ""},
        {1, 44, WL_BANDWIDTH_80, 0,
         "hw_mode=a\nchannel=44\nieee80211n=1\nwmm_enabled=1\nht_capab=[HT40+]\nieee80211ac=1\n"
         "vht_oper_chwidth=1\nvht_oper_centr_freq_seg0_idx=42\n"},
        {1, 153, WL_BANDWIDTH_40, 0,
         "hw_mode=a\nchannel=153\nieee80211n=1\nwmm_enabled=1\nht_capab=[HT40-]\nieee80211ac=1\nvht_oper_chwidth=0\n"},
        {1, 165, WL_BANDWIDTH_AUTO, 0, "hw_mode=a\nchannel=165\nieee80211n=1\nwmm_enabled=1\nieee80211ac=1\nvht_oper_chwidth=0\n"},
        {1, 165, WL_BANDWIDTH_40, -2, ""},
        {1, 52, WL_BANDWIDTH_20, -1, ""}, // radar detection
        {1, 100, WL_BANDWIDTH_20, -1, ""},
        {1, 38, WL_BANDWIDTH_20, -1, ""},
        {1, 6, WL_BANDWIDTH_20, -1, ""},
        {2, 6, WL_BANDWIDTH_20, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " channel " << int(c.channel) << " code " << int(c.code));
        radio_plan plan{};
        ASSERT_EQ(radio_plan_make(c.band, c.channel, c.code, &plan), c.result);
        if (c.result != 0)
            continue;
        char buf[512];
        text_out out;
        out_init(&out, buf, sizeof buf);
        out_radio_plan(&out, plan);
        EXPECT_EQ(std::string(buf, out.len), c.lines);
    }
}

TEST(RadioPlan, BandwidthReadBackFromWhatRuns)
{
    hostapd_status s{};
    // The status is built up step by step: no secondary channel gives 20, a secondary channel on
    // either side gives 40 (here -1, below the primary), and 802.11ac with vht_chwidth 1 gives 80.
    s.ieee80211n = true;
    EXPECT_EQ(running_width(s), 20);
    s.secondary_channel = -1;
    EXPECT_EQ(running_width(s), 40);
    s.ieee80211ac = true;
    s.vht_chwidth = 1;
    EXPECT_EQ(running_width(s), 80);
    // The stored code is kept while the running width is one it allows, so a user's automatic or
    // 20/40 choice is not overwritten by its momentary outcome. Otherwise the code of the real
    // width is reported: a stored 40 running at 20 reads as 20. An unknown stored code such as 7
    // also gives way to the real width.
    struct Case {
        uint8_t stored;
        int width;
        uint8_t reported;
    } cases[] = {
        {WL_BANDWIDTH_20_40, 20, WL_BANDWIDTH_20_40}, // the coexistence scan chose 20
        {WL_BANDWIDTH_20_40, 40, WL_BANDWIDTH_20_40},
        {WL_BANDWIDTH_40, 20, WL_BANDWIDTH_20},
        {WL_BANDWIDTH_AUTO, 80, WL_BANDWIDTH_AUTO},
        {WL_BANDWIDTH_80, 40, WL_BANDWIDTH_40},
        {WL_BANDWIDTH_20, 80, WL_BANDWIDTH_80},
        {7, 40, WL_BANDWIDTH_40},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reported_bandwidth(c.stored, c.width), c.reported) << int(c.stored) << " at " << c.width;
}

// Walks one pair of lists through its states, taking a new plan after each change: empty, white
// only, both, white again, and finally a full black list.
TEST(MacAcl, TheListInForceIsHostapds)
{
    mac_lists lists{};
    const uint8_t a[6] = {0, 0x11, 0x22, 0x33, 0x44, 0x55}, b[6] = {0, 0x11, 0x22, 0x33, 0x44, 0x66};
    // With both lists empty there is no filter: macaddr_acl 0 lets in whoever is not denied, and
    // nobody is.
    acl_plan plan = acl_plan_of(lists);
    EXPECT_EQ(plan.macaddr_acl, 0);
    EXPECT_EQ(plan.kind, 0);
    ASSERT_EQ(mac_list_change(&lists, WL_MAC_OP_ADD, WL_MAC_KIND_WHITE, a), 0);
    plan = acl_plan_of(lists);
    // macaddr_acl 1 refuses whoever is not on the accept list, so the white list must go along
    // with it.
    EXPECT_EQ(plan.macaddr_acl, 1);
    EXPECT_TRUE(mac_list_has(plan.accept, a));
    EXPECT_EQ(plan.deny, nullptr);
    // A black list wins, and then hostapd holds no accept list (it checks
    // that first: an address on both would be let in).
    ASSERT_EQ(mac_list_change(&lists, WL_MAC_OP_ADD, WL_MAC_KIND_BLACK, a), 0);
    // Adding an address twice succeeds without storing it again, as the count of 1 below shows. A
    // second entry would survive one removal and keep the filter in force.
    ASSERT_EQ(mac_list_change(&lists, WL_MAC_OP_ADD, WL_MAC_KIND_BLACK, a), 0);
    plan = acl_plan_of(lists);
    EXPECT_EQ(plan.macaddr_acl, 0);
    EXPECT_EQ(plan.accept, nullptr);
    EXPECT_EQ(plan.deny->count, 1);
    // Removing an address that is not on the list also counts as success, since the wanted state
    // is already there.
    EXPECT_EQ(mac_list_change(&lists, WL_MAC_OP_REMOVE, WL_MAC_KIND_BLACK, b), 0);
    EXPECT_EQ(mac_list_change(&lists, WL_MAC_OP_REMOVE, WL_MAC_KIND_BLACK, a), 0);
    // With the last black entry gone, the white list is in force again: it was set aside in the
    // plan, not deleted from the lists.
    EXPECT_EQ(acl_plan_of(lists).kind, WL_MAC_KIND_WHITE);
    EXPECT_EQ(mac_list_change(&lists, 1, WL_MAC_KIND_BLACK, a), -1);
    EXPECT_EQ(mac_list_change(&lists, WL_MAC_OP_ADD, 3, a), -1);
    // The last byte makes each address different, so no addition is taken for a repeat and the
    // list really fills up.
    for (int i = 0; i < WL_MAC_LIST_MAX; ++i) {
        const uint8_t m[6] = {2, 0, 0, 0, 0, static_cast<uint8_t>(i)};
        ASSERT_EQ(mac_list_change(&lists, WL_MAC_OP_ADD, WL_MAC_KIND_BLACK, m), 0);
    }
    // The list is full and b is not on it, so there is no room left. The failure is reported
    // instead of an older entry being dropped.
    EXPECT_EQ(mac_list_change(&lists, WL_MAC_OP_ADD, WL_MAC_KIND_BLACK, b), -1);
    char buf[1024];
    text_out out;
    out_init(&out, buf, sizeof buf);
    out_mac_file(&out, acl_plan_of(lists).deny);
    EXPECT_EQ(std::string(buf, 18), "02:00:00:00:00:00\n");
    // Each line is 17 characters of address and a newline, so the 32 entries take 576 bytes, well
    // inside buf.
    EXPECT_EQ(out.len, 32u * 18);
}

// Builds an enabled window for the given days, which must be 1 to 7 because each is used as an
// index less one. Hours and minutes are not checked here, so a test can pass 24 or 60 and see
// schedule_add refuse it.
ap_timer_entry entry(std::initializer_list<int> days, int sh, int sm, int eh, int em)
{
    ap_timer_entry e{};
    e.enable = 1;
    for (int d : days)
        e.days[d - 1] = 1; // 1 Monday .. 7 Sunday
    e.start_hour = static_cast<uint8_t>(sh);
    e.start_min = static_cast<uint8_t>(sm);
    e.end_hour = static_cast<uint8_t>(eh);
    e.end_min = static_cast<uint8_t>(em);
    return e;
}

// Makes a local time from a weekday, counted from 0 for Sunday as in struct tm, and a time of day.
// The year counts from 1900, so 126 stands for a clock that has been set. The weekday is not
// derived from a date.
struct tm at(int wday, int hour, int min)
{
    struct tm t {};
    t.tm_year = 126;
    t.tm_wday = wday;
    t.tm_hour = hour;
    t.tm_min = min;
    return t;
}

// A window belongs to the day on which it starts, even when it runs past midnight. Its start
// minute is inside and its end minute is outside.
TEST(WifiSchedule, WindowsHoldWifiOffAtTheirTimes)
{
    ap_timer_table table;
    schedule_clear(&table);
    // Monday 23:00 is free while the table is empty; the same moment falls inside the first window
    // added below.
    EXPECT_FALSE(schedule_holds_off(table, at(1, 23, 0)));
    ASSERT_EQ(schedule_add(&table, entry({1, 2}, 22, 0, 6, 0)), 0); // Mon, Tue 22:00-06:00
    ASSERT_EQ(schedule_add(&table, entry({7}, 12, 0, 13, 30)), 0);  // Sunday noon
    // The mask has one bit per tm_wday: Monday and Tuesday are bits 1 and 2, together 0x06, and
    // day 7 of the entry, Sunday, wraps to bit 0, which is 0x01.
    EXPECT_EQ(table.records[0].window.week_mask, 0x06);
    EXPECT_EQ(table.records[1].window.week_mask, 0x01);
    // Wednesday 05:00 is off because Tuesday's window lasts until 06:00, but Wednesday 22:30 is
    // on, because no window starts that day. Sunday 13:30 is on, being the end minute itself.
    struct Case {
        struct tm now;
        bool off;
    } cases[] = {
        {at(1, 22, 0), true},
        {at(1, 21, 59), false},
        {at(2, 5, 59), true}, // past midnight, Monday's window
        {at(3, 5, 0), true},
        {at(3, 6, 0), false},
        {at(3, 22, 30), false},
        {at(0, 12, 30), true},
        {at(0, 13, 30), false},
        {at(6, 12, 30), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(schedule_holds_off(table, c.now), c.off) << c.now.tm_wday << " " << c.now.tm_hour << ":" << c.now.tm_min;
    // The weekday and time lie inside Monday's window, so only the year decides. A clock still
    // near 1970 has not been set, and its weekday must not switch Wi-Fi off.
    struct tm unset = at(1, 23, 0);
    unset.tm_year = 70;
    EXPECT_FALSE(schedule_holds_off(table, unset));
    EXPECT_TRUE(schedule_plausible(table));
}

TEST(WifiSchedule, WhatTheTableRefuses)
{
    ap_timer_table table;
    schedule_clear(&table);
    // 24 and 60 are the first values past the valid hours and minutes, so these two entries test
    // the exact edges.
    ap_timer_entry e = entry({1}, 24, 0, 6, 0);
    EXPECT_EQ(schedule_add(&table, e), -1);
    e = entry({1}, 1, 60, 6, 0);
    EXPECT_EQ(schedule_add(&table, e), -1);
    e = entry({1}, 1, 0, 6, 0);
    // A day flag must be 0 or 1; another value is refused, not read as true.
    e.days[3] = 2;
    EXPECT_EQ(schedule_add(&table, e), -1);
    e = entry({1}, 1, 0, 6, 0);
    e.enable = 0;
    EXPECT_EQ(schedule_add(&table, e), -1);
    // Fills the table with half-hour windows, one in each hour from midnight, so that the next
    // entry, though valid in itself, is refused with -2 for want of room.
    for (int i = 0; i < AP_TIMER_WINDOWS; ++i)
        ASSERT_EQ(schedule_add(&table, entry({1}, i, 0, i, 30)), 0);
    EXPECT_EQ(schedule_add(&table, entry({1}, 9, 0, 9, 30)), -2);
    // Written straight into the record, past schedule_add and its checks, so schedule_plausible
    // has to find the bad index by itself.
    table.records[2].index = -1;
    EXPECT_FALSE(schedule_plausible(table));
}

wisp_ssid_rec names(const char *ssid, const char *key)
{
    wisp_ssid_rec n{};
    std::strncpy(n.ssid, ssid, sizeof n.ssid);
    std::strncpy(n.key, key, sizeof n.key);
    return n;
}

// Leaves the BSSID zero, which station_network_of takes as no particular access point. Channel 36
// and bandwidth 80 come back as items in the WISP file.
wisp_radio_rec radio_rec(uint8_t security, uint8_t cipher)
{
    wisp_radio_rec r{};
    r.size = sizeof r;
    r.security = security;
    r.cipher = cipher;
    r.channel = 36;
    r.bandwidth = 80;
    return r;
}

// Joins the commands for network 4 into one text, asking for number 0, 1, 2 and so on until
// station_command returns false. Their order and their end are thus part of what the tests
// compare.
std::string commands(const station_network &net)
{
    std::string all;
    char buf[256];
    for (int n = 0;; ++n) {
        text_out out;
        out_init(&out, buf, sizeof buf);
        if (!station_command(net, 4, n, &out))
            return all;
        all += std::string(buf, out.len) + "\n";
    }
}

TEST(WispLink, TheUpstreamNetworkAsWpaSupplicantCommands)
{
    station_network net;
    wisp_radio_rec r = radio_rec(7, 3);
    const uint8_t bssid[6] = {0, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    std::memcpy(r.bssid, bssid, 6);
    ASSERT_EQ(station_network_of(names("up\"stream", "pass phrase"), r, &net), 0);
    // The name goes as hex, so its quote, byte 22, needs no escaping. The passphrase goes between
    // quotes instead, which is why one that holds a quote is refused further down.
    EXPECT_EQ(commands(net), "SET_NETWORK 4 ssid 75702273747265616d\n"
                             "SET_NETWORK 4 scan_ssid 1\nSET_NETWORK 4 key_mgmt WPA-PSK\n"
                             "SET_NETWORK 4 bssid 00:1a:2b:3c:4d:5e\nSET_NETWORK 4 proto RSN\n"
                             "SET_NETWORK 4 pairwise CCMP\nSET_NETWORK 4 psk \"pass phrase\"\n");
    // The same net is filled again on purpose: the address, protocol, cipher and key of the first
    // network must all be gone from the open one.
    ASSERT_EQ(station_network_of(names("open", ""), radio_rec(0, 0), &net), 0);
    EXPECT_EQ(commands(net), "SET_NETWORK 4 ssid 6f70656e\nSET_NETWORK 4 scan_ssid 1\nSET_NETWORK 4 key_mgmt NONE\n"
                             "SET_NETWORK 4 bssid any\n");
    EXPECT_EQ(station_network_of(names("up", "with\"quote"), radio_rec(7, 3), &net), -2);
    EXPECT_EQ(station_network_of(names("up", "short"), radio_rec(6, 2), &net), -2);
    EXPECT_EQ(station_network_of(names("up", "long enough"), radio_rec(255, 255), &net), -1);
    EXPECT_EQ(station_network_of(names("", "long enough"), radio_rec(7, 3), &net), -1);
    wisp_radio_rec bad = radio_rec(7, 3);
    // The size must match the record's own sizeof. One that differs is refused before its fields
    // are used, even though the names and codes here are good.
    bad.size = 63;
    EXPECT_EQ(station_network_of(names("up", "long enough"), bad, &net), -1);
}

TEST(WispLink, ConfigurationFileNamesTheAssociatedAccessPointOnly)
{
    station_network net;
    ASSERT_EQ(station_network_of(names("up", "a secret key"), radio_rec(7, 3), &net), 0);
    supplicant_status link{};
    // While the station scans it has no access point, has_bssid stays false, and the file leaves
    // out the bssid item instead of writing zeros.
    std::strcpy(link.wpa_state, "SCANNING");
    char buf[512];
    text_out out;
    out_init(&out, buf, sizeof buf);
    out_wisp_config(&out, &net, &link);
    EXPECT_EQ(std::string(buf, out.len),
              "enable=1;;\nssid_hex=7570;;channel=36;;bandwidth=80;;security=7;;cipher=3;;wpa_state=SCANNING;;\n");
    std::strcpy(link.wpa_state, "COMPLETED");
    link.has_bssid = true;
    const uint8_t ap[6] = {2, 0, 0, 0, 1, 0};
    std::memcpy(link.bssid, ap, 6);
    out_init(&out, buf, sizeof buf);
    out_wisp_config(&out, &net, &link);
    EXPECT_EQ(std::string(buf, out.len), "enable=1;;\nssid_hex=7570;;bssid=02:00:00:00:01:00;;channel=36;;"
                                         "bandwidth=80;;security=7;;cipher=3;;wpa_state=COMPLETED;;\n");
    // Reads buf as a C string, so the writer must also terminate its text. The key itself must not
    // reach this file.
    EXPECT_EQ(std::string(buf).find("secret"), std::string::npos);
    // The separator inside this state would start a bssid item of its own, so a state of that form
    // is written as UNKNOWN.
    std::strcpy(link.wpa_state, "X;;bssid=");
    out_init(&out, buf, sizeof buf);
    out_wisp_config(&out, &net, &link);
    EXPECT_NE(std::string(buf).find("wpa_state=UNKNOWN;;"), std::string::npos);
    out_init(&out, buf, sizeof buf);
    // Without a network there is only the enable item, and neither pointer may be followed.
    out_wisp_config(&out, nullptr, nullptr);
    EXPECT_EQ(std::string(buf), "enable=0;;\n");
}

} // namespace
