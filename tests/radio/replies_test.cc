// The parsers of hostapd's and wpa_supplicant's replies, on replies as the
// programs give them, and on what they must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"
#include "replies.h"

namespace {

using namespace radio;

// Takes the length from the array type and drops the closing NUL, so "OK\n", a char[4], gives 3.
// It works on arrays only; the loops over const char * below need strlen instead.
template <size_t N> size_t len(const char (&)[N]) { return N - 1; }

// Prints lower-case hex, so the addresses it is compared with must be written in lower case too.
std::string mac_text(const uint8_t m[6])
{
    // Six pairs of digits, five colons and the NUL: 12 + 5 + 1 = 18.
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    return buf;
}

TEST(HostapdReplies, StatusOfBothBands)
{
    hostapd_status s;
    ASSERT_EQ(parse_hostapd_status(fixtures::HOSTAPD_STATUS, len(fixtures::HOSTAPD_STATUS), &s), 0);
    EXPECT_STREQ(s.state, "ENABLED");
    EXPECT_EQ(s.channel, 6);
    EXPECT_EQ(s.secondary_channel, 1);
    EXPECT_TRUE(s.ieee80211n);
    EXPECT_FALSE(s.ieee80211ac);
    ASSERT_EQ(s.bss_count, 2);
    EXPECT_STREQ(s.bss[1].ifname, "wlan0-1");
    EXPECT_EQ(mac_text(s.bss[1].bssid), "02:00:00:00:00:01");
    // Parsed into the same record on purpose: bss_count has to drop from 2 to 1, so a value left
    // over from the first reply would show.
    ASSERT_EQ(parse_hostapd_status(fixtures::HOSTAPD_STATUS_80, len(fixtures::HOSTAPD_STATUS_80), &s), 0);
    EXPECT_EQ(s.vht_chwidth, 1);
    EXPECT_EQ(s.vht_seg0, 42);
    EXPECT_EQ(s.bss_count, 1);

    // Each text breaks one rule; the last three do have a state, so it is the other fault that
    // refuses them.
    const char *refused[] = {
        "phy=phy0\nchannel=6\n",                     // no state
        "state=ENABLED\nchannel=six\n",              // not a number
        "state=ENABLED\nbssid[0]=02:00:00:00:00\n",  // short address
        "state=A_STATE_LONGER_THAN_ITS_FIELD_HAS\n", // does not fit
    };
    for (const char *r : refused)
        EXPECT_EQ(parse_hostapd_status(r, std::strlen(r), &s), -1) << r;
    // A gap in the BSS numbers ends the list there.
    const char gap[] = "state=ENABLED\nbss[0]=wlan0\nbss[2]=wlan0-2\n";
    // bss[1] is absent, so bss[2] is not reached: the parse succeeds with a count of 1 rather than
    // failing or counting 2.
    ASSERT_EQ(parse_hostapd_status(gap, len(gap), &s), 0);
    EXPECT_EQ(s.bss_count, 1);
}

TEST(HostapdReplies, ConfigOfABss)
{
    hostapd_config c;
    ASSERT_EQ(parse_hostapd_config(fixtures::HOSTAPD_CONFIG, len(fixtures::HOSTAPD_CONFIG), &c), 0);
    // The SSID is bytes with a length, so the string is built from both and no terminating NUL is
    // relied on.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(c.ssid), c.ssid_length), "home net");
    EXPECT_EQ(c.security.wpa, 3);
    EXPECT_EQ(c.security.key_mgmt, MGMT_PSK);
    EXPECT_EQ(c.security.pairwise, PAIR_OTHER); // WPA TKIP beside WPA2 CCMP: no code has that
    ASSERT_EQ(parse_hostapd_config(fixtures::HOSTAPD_CONFIG_OPEN, len(fixtures::HOSTAPD_CONFIG_OPEN), &c), 0);
    // Five bytes: the last letter takes two in UTF-8, and they must come out as raw bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(c.ssid), c.ssid_length), "caf\xc3\xa9");
    EXPECT_EQ(c.security.wpa, 0);
    const char sae[] = "bssid=02:00:00:00:00:00\nssid=x\nwpa=2\nkey_mgmt=SAE\nrsn_pairwise_cipher=CCMP GCMP\n";
    ASSERT_EQ(parse_hostapd_config(sae, len(sae), &c), 0);
    // A key management without a code of its own does not fail the parse; it is reported as
    // MGMT_OTHER.
    EXPECT_EQ(c.security.key_mgmt, MGMT_OTHER);
    // The pairwise ciphers are bits: CCMP sets its own, and GCMP beside it adds PAIR_OTHER, so
    // neither hides the other.
    EXPECT_EQ(c.security.pairwise, PAIR_CCMP | PAIR_OTHER);
    // The limits lie just past what is accepted: an SSID holds at most 32 bytes, so 33 fail, and
    // wpa is refused at 4 while 3 passes above.
    const char *refused[] = {
        "ssid=x\n",                                                          // no bssid
        "bssid=02:00:00:00:00:00\n",                                         // no ssid
        "bssid=02:00:00:00:00:00\nssid=bad\\q\n",                            // unknown escape
        "bssid=02:00:00:00:00:00\nssid=x\\x4\n",                             // cut escape
        "bssid=02:00:00:00:00:00\nssid=123456789012345678901234567890123\n", // 33 bytes
        "bssid=02:00:00:00:00:00\nssid=x\nwpa=4\n",
    };
    for (const char *r : refused)
        EXPECT_EQ(parse_hostapd_config(r, std::strlen(r), &c), -1) << r;
}

TEST(HostapdReplies, AccessListsAndStations)
{
    uint8_t list[2][6];
    // Three entries do not fit in two places. That gives -2, apart from the -1 for a malformed
    // reply, so a caller can tell a small buffer from a bad answer.
    EXPECT_EQ(parse_acl_show(fixtures::ACL_SHOW, len(fixtures::ACL_SHOW), list, 2), -2);
    uint8_t all[8][6];
    ASSERT_EQ(parse_acl_show(fixtures::ACL_SHOW, len(fixtures::ACL_SHOW), all, 8), 3);
    EXPECT_EQ(mac_text(all[1]), "00:11:22:33:44:66");
    EXPECT_EQ(mac_text(all[2]), "aa:bb:cc:dd:ee:ff");
    // An empty reply is a valid list without entries, whereas parse_sta_address below refuses one
    // because it must yield an address.
    EXPECT_EQ(parse_acl_show("", 0, all, 8), 0);
    const char *refused[] = {"00:11:22:33:44:55 vlan\n", "00:11:22:33:44:55 VLAN_ID=x\n", "FAIL\n",
                             "00:11:22:33:44:5\n"};
    for (const char *r : refused)
        EXPECT_EQ(parse_acl_show(r, std::strlen(r), all, 8), -1) << r;
    uint8_t sta[6];
    ASSERT_EQ(parse_sta_address(fixtures::STA_REPLY, len(fixtures::STA_REPLY), sta), 0);
    EXPECT_EQ(mac_text(sta), "02:00:00:00:02:00");
    EXPECT_EQ(parse_sta_address("", 0, sta), -1);
    EXPECT_EQ(parse_sta_address("FAIL\n", 5, sta), -1);
}

TEST(HostapdReplies, ShortAnswers)
{
    // The closing newline is optional, but a second line after it makes the reply a different one.
    EXPECT_TRUE(reply_is("OK\n", 3, "OK"));
    EXPECT_TRUE(reply_is("PONG", 4, "PONG"));
    EXPECT_FALSE(reply_is("OK\nOK\n", 6, "OK"));
    EXPECT_FALSE(reply_is("FAIL\n", 5, "OK"));
    const char *value;
    size_t n;
    // The value comes back as a pointer and a length, so the string is cut with n. The name must
    // match whole: "fre" is only the start of "freq" and finds nothing.
    ASSERT_TRUE(reply_value(fixtures::HOSTAPD_STATUS, len(fixtures::HOSTAPD_STATUS), "freq", &value, &n));
    EXPECT_EQ(std::string(value, n), "2437");
    EXPECT_FALSE(reply_value(fixtures::HOSTAPD_STATUS, len(fixtures::HOSTAPD_STATUS), "fre", &value, &n));
}

TEST(SupplicantReplies, StatusAndScanResults)
{
    supplicant_status s;
    ASSERT_EQ(parse_supplicant_status(fixtures::SUPPLICANT_COMPLETED, len(fixtures::SUPPLICANT_COMPLETED), &s), 0);
    EXPECT_STREQ(s.wpa_state, "COMPLETED");
    ASSERT_TRUE(s.has_bssid);
    EXPECT_EQ(mac_text(s.bssid), "02:00:00:00:03:00");
    EXPECT_EQ(s.freq, 2412);
    ASSERT_EQ(parse_supplicant_status(fixtures::SUPPLICANT_DISCONNECTED, len(fixtures::SUPPLICANT_DISCONNECTED), &s), 0);
    EXPECT_STREQ(s.wpa_state, "DISCONNECTED");
    EXPECT_FALSE(s.has_bssid);
    // The lengths are counted by hand and must follow the text: 6 + 17 + 1 = 24 here, and 20 + 9 =
    // 29 on the next line.
    EXPECT_EQ(parse_supplicant_status("bssid=02:00:00:00:03:00\n", 24, &s), -1);
    EXPECT_EQ(parse_supplicant_status("wpa_state=COMPLETED\nbssid=zz\n", 29, &s), -1);

    scan_entry e[2];
    // The result counts the networks in the reply, not those stored: 3 although e has room for
    // two. Only e[0] and e[1] may be read, and a short array is no error here, unlike in
    // parse_acl_show.
    ASSERT_EQ(parse_scan_results(fixtures::SCAN_RESULTS, len(fixtures::SCAN_RESULTS), e, 2), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(e[0].ssid), e[0].ssid_length), "upstream");
    EXPECT_EQ(e[0].signal, -30);
    // A network with an empty name is still an entry and keeps its other fields.
    EXPECT_EQ(e[1].ssid_length, 0);
    EXPECT_EQ(e[1].freq, 5180);
    scan_entry third[3];
    ASSERT_EQ(parse_scan_results(fixtures::SCAN_RESULTS, len(fixtures::SCAN_RESULTS), third, 3), 3);
    // The name holds a real tab, the byte that also parts the columns, and must still come out
    // whole: 3 + 1 + 4 = 8 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(third[2].ssid), third[2].ssid_length), "tab\there");
    // In turn: no header at all, a wrong header, a row that stops after the signal, and a
    // frequency that is not a number.
    const char *refused[] = {"", "bssid / frequency\n",
                             "bssid / frequency / signal level / flags / ssid\n02:00:00:00:03:00\t2412\t-30\n",
                             "bssid / frequency / signal level / flags / ssid\n02:00:00:00:03:00\tx\t-30\t[ESS]\ta\n"};
    for (const char *r : refused)
        EXPECT_EQ(parse_scan_results(r, std::strlen(r), e, 2), -1) << r;
}

} // namespace
