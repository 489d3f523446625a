// Wi-Fi settings read: what each platform state gives in ass_wifi_conf,
// the result table of the three reads and the bytes they leave alone.
#include "wifi_conf_fixture.h"

namespace {

using namespace wifi_conf;

// Reads Wi-Fi settings from simulated wireless and timer services and checks the resulting records
// and return codes. Each test puts the platform into a state through the shared fixture and then
// reads one SSID or a list. Records for single reads are filled with this pattern beforehand, so a
// field that the read skips can be told from one it wrote. Many checks use byte offsets into the
// record, which ties them to its exact layout.
constexpr uint8_t kPattern = 0xA5;

class WifiConfRead : public Fixture {
protected:
    // Reads SSID n of band b into a record pre-filled with the pattern.
    ass_wifi_conf read(int band, int n, int expect = 0)
    {
        // The pattern goes in before the call, so the returned record also shows which bytes were
        // left alone.
        ass_wifi_conf out = filled(kPattern);
        EXPECT_EQ(get_ass_wifi_conf_by_id(&out, n, band == 0 ? "2.4G" : "5G"), expect);
        return out;
    }
};

TEST_F(WifiConfRead, SecurityAndKeyFromEachPlatformState)
{
    // 64 characters is the longest key that still leaves room for a NUL in the 65-byte field,
    // offsets 181 to 245.
    const std::string key64(64, 'k');
    struct Case {
        uint8_t security, cipher;
        std::string key;
        const char *security_text; // null: the field keeps the pattern
        const char *cipher_text;
        // Only the rows with codes 7 and 8 expect a key. The rows for 1, 3 and 4 store one and
        // expect it to be left out, and code 6 with an empty key must read as "open" with cipher
        // "none".
        int key_length; // -1: the field keeps the pattern
    } const cases[] = {
        {7, 3, "a-wpa2-key", "wpa2psk", "aes", 10},
        {6, 2, "", "open", "none", -1},
        {8, 4, key64, "wpapskwpa2psk", "aestkip", 64},
        {1, 1, "a-share-key", "share", "wep", -1},
        {3, 2, "a-wpa-key", "wpa", "tkip", -1},
        {4, 3, "a-wpa2-key", "wpa2", "aes", -1},
        {2, 0, "", nullptr, "none", -1},
        {5, 0, "", nullptr, "none", -1},
        {9, 5, "", nullptr, nullptr, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.security) * 10 + c.cipher);
        change_ssid(0, 1, [&c](wl_ssid_cfg &cfg) {
            cfg.security = c.security;
            cfg.cipher = c.cipher;
            // The same SSID is used for each case, so a short key would otherwise keep the tail of
            // the 64-byte one before it.
            std::memset(cfg.key, 0, sizeof cfg.key);
            std::memcpy(cfg.key, c.key.data(), c.key.size());
        });
        const ass_wifi_conf out = read(0, 1);
        if (c.security_text)
            EXPECT_EQ(text(out.security), c.security_text);
        else
            EXPECT_TRUE(all_bytes(out, 53, 117, kPattern));
        if (c.cipher_text)
            EXPECT_EQ(text(out.cipher), c.cipher_text);
        else
            EXPECT_TRUE(all_bytes(out, 117, 181, kPattern));
        if (c.key_length < 0) {
            EXPECT_TRUE(all_bytes(out, 181, 246, kPattern)) << "a key was reported";
        } else {
            EXPECT_EQ(strnlen(out.key, sizeof out.key), static_cast<size_t>(c.key_length));
            // Comparing inside EXPECT_TRUE keeps the key bytes out of a failure message.
            EXPECT_TRUE(std::memcmp(out.key, c.key.data(), c.key.size()) == 0) << "key differs";
            // For the 10-byte key, offsets 191 to 245 must be 0, not the pattern.
            EXPECT_TRUE(all_bytes(out, 181 + c.key.size(), 246, 0)) << "the field is zeroed past the key";
        }
    }
}

TEST_F(WifiConfRead, SwitchesAndTheScheduleHold)
{
    struct Case {
        // With enable 1 the answer is "yes" without a timer request. With 0 the timer service
        // decides: held 1 gives "yes", while 0 and 7 give "no". With 2 no request is made and the
        // text stays untouched.
        uint8_t enable, held, flag;
        const char *enable_text; // null: untouched
        size_t timer_requests;
        const char *plain, *inverse;
    } const cases[] = {
        {1, 1, 0, "yes", 0, "no", "yes"},
        {0, 1, 1, "yes", 1, "yes", "no"},
        {0, 0, 2, "no", 1, nullptr, nullptr},
        {0, 7, 0, "no", 1, "no", "yes"},
        {2, 1, 1, nullptr, 0, "yes", "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enable * 100 + c.held * 10 + c.flag);
        change_ssid(1, 3, [&c](wl_ssid_cfg &cfg) {
            // One flag value goes into both fields, so 1 must read as "yes" in the plain text and
            // "no" in the inverse one. A 2 leaves both texts alone.
            cfg.enable = c.enable;
            cfg.flag_plain = c.flag;
            cfg.flag_inverse = c.flag;
        });
        ASSERT_TRUE(timers.hold(1, 3, c.held));
        // Only the requests made by the read below may count toward timer_requests.
        tavrin_fake::clear_calls();
        const ass_wifi_conf out = read(1, 3);
        EXPECT_EQ(count("qv_ipc"), c.timer_requests);
        if (c.enable_text)
            EXPECT_EQ(text(out.enable_text), c.enable_text);
        else
            EXPECT_TRUE(all_bytes(out, 252, 268, kPattern));
        if (c.plain) {
            EXPECT_EQ(text(out.flag_plain_text), c.plain);
            EXPECT_EQ(text(out.flag_inverse_text), c.inverse);
        } else {
            EXPECT_TRUE(all_bytes(out, 268, 300, kPattern));
        }
    }
}

TEST_F(WifiConfRead, FilterModeFromBothDumpsWithHostNames)
{
    struct Case {
        // The black list is used when its dump gives 1 to 32 entries, otherwise the white list
        // under the same limits, otherwise the mode is "disable". So 33 and 5 gives white with 5
        // entries, while 0 and 33 gives "disable".
        int black, white;
        const char *mode;
        int mac_num; // -1: untouched
    } const cases[] = {
        {0, 0, "disable", -1},
        {1, 0, "black", 1},
        {32, 5, "black", 32},
        {33, 5, "white", 5},
        {-1, 1, "white", 1},
        {0, 32, "white", 32},
        {0, 33, "disable", -1},
        {-1, -1, "disable", -1},
        {1, 1, "black", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.black * 100 + c.white);
        // Scripts stay in force until a reset, so each case starts from a fresh fixture.
        SetUp();
        script_dump(c.black, c.white);
        // The name fills 32 bytes without a NUL, so the 33rd byte of the slot has to come from the
        // read itself.
        script_names("a-32-byte-host-name-fills-slot!!", 32);
        const ass_wifi_conf out = read(0, 0);
        EXPECT_EQ(text(out.mac_filter_mode), c.mode);
        const auto dumps = tavrin_fake::calls_named("wireless_mac_filter_dump");
        ASSERT_GE(dumps.size(), 1u);
        // The arguments are band, SSID number, list kind and room for 32 entries; the black list
        // is asked first.
        EXPECT_EQ(dumps[0].ints, (std::vector<long long>{0, 0, WL_MAC_KIND_BLACK, 32}));
        if (c.mac_num < 0) {
            EXPECT_EQ(out.mac_num, static_cast<int32_t>(0xA5A5A5A5u));
            // With "disable" neither the count nor the address and name slots behind it are
            // written.
            EXPECT_TRUE(all_bytes(out, 396, 1644, kPattern));
            continue;
        }
        EXPECT_EQ(out.mac_num, c.mac_num);
        EXPECT_EQ(count("zel_hostname_action"), static_cast<size_t>(c.mac_num));
        const auto query = tavrin_fake::calls_named("zel_hostname_action")[0];
        ASSERT_EQ(query.data.size(), sizeof(host_name_query));
        EXPECT_EQ(query.ints[0], HOST_NAME_ACTION_BY_MAC);
        // The address starts at offset 12 of the query, and its fifth byte is the 0x10 that the
        // scripted entries carry.
        EXPECT_EQ(query.data[12 + 4], 0x10);
        for (int i = 0; i < c.mac_num; ++i) {
            EXPECT_EQ(out.mac_list[i][5], i);
            EXPECT_EQ(text(out.host_names[i]).size(), 32u);
            EXPECT_EQ(out.host_names[i][32], '\0') << "the slot ends the name";
        }
        // Addresses take 6 bytes and names 33. With 5 entries the untouched parts start at 396 +
        // 30 = 426 and 588 + 165 = 753.
        EXPECT_TRUE(all_bytes(out, 396 + 6 * c.mac_num, 588, kPattern)) << "entries past mac_num";
        EXPECT_TRUE(all_bytes(out, 588 + 33 * c.mac_num, 1644, kPattern)) << "slots past mac_num";
    }
}

TEST_F(WifiConfRead, LeavesEveryUnnamedByteAndEndsAnUnterminatedName)
{
    // Fills the stored name to its end, leaving no NUL for the read to find.
    change_ssid(0, 2, [](wl_ssid_cfg &cfg) { std::memset(cfg.ssid, 'n', sizeof cfg.ssid); });
    set_list(0, 2, WL_MAC_KIND_WHITE, 3);
    const ass_wifi_conf out = read(0, 2);
    EXPECT_EQ(out.ssid_index, 2);
    EXPECT_EQ(text(out.band), "2.4G");
    EXPECT_EQ(text(out.ssid), std::string(32, 'n'));
    EXPECT_EQ(out.ssid[32], '\0');
    // "2.4G" starts at offset 4 and takes 5 bytes with its NUL, so the tail begins at 9. The other
    // tail checks add up the same way.
    EXPECT_TRUE(all_bytes(out, 9, 20, kPattern)) << "band tail";
    EXPECT_TRUE(all_bytes(out, 53 + 5, 117, kPattern)) << "security tail";
    // This SSID is open, so no key is written and the range stays as it was up to the enable text
    // at 252.
    EXPECT_TRUE(all_bytes(out, 181, 252, kPattern)) << "key, gap and ext_valid";
    EXPECT_TRUE(all_bytes(out, 252 + 3, 268, kPattern)) << "enable tail";
    EXPECT_EQ(std::memcmp(out.hw_addr, tavrin_sim::stored_ssid(wireless, 0, 2).hw_addr, 6), 0);
    EXPECT_EQ(text(out.fixed_text), "no");
    EXPECT_TRUE(all_bytes(out, 306 + 3, 324, kPattern));
    EXPECT_EQ(out.fixed_value, 1);
    EXPECT_EQ(text(out.mac_filter_mode), "white");
    EXPECT_TRUE(all_bytes(out, 328 + 6, 392, kPattern));
    EXPECT_EQ(out.mac_num, 3);
    EXPECT_EQ(text(out.host_names[0]), "") << "no host known: an empty name";
    // Three entries use 18 address bytes and 99 name bytes, and the slots after them keep the
    // pattern.
    EXPECT_TRUE(all_bytes(out, 396 + 18, 588, kPattern));
    EXPECT_TRUE(all_bytes(out, 588 + 99, 1644, kPattern));
}

TEST_F(WifiConfRead, ResultTableOfTheSingleRead)
{
    ass_wifi_conf out = filled(kPattern);
    // Null pointers and a negative index give -1, then an unknown band gives -2, and an index past
    // the last SSID gives -4. Index 9 with "2.4g" therefore answers -2, not -4.
    struct Case {
        ass_wifi_conf *out;
        int index;
        const char *band;
        int result;
    } const cases[] = {
        {nullptr, 0, "2.4G", -1},
        {&out, -1, "2.4G", -1},
        {&out, 0, nullptr, -1},
        {&out, 9, nullptr, -1},
        {&out, 9, "2.4g", -2},
        {&out, 5, "5g", -2},
        {&out, 5, "5G", -4},
        {&out, 4, "5G", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(get_ass_wifi_conf_by_id(c.out, c.index, c.band), c.result) << c.index << " " << (c.band ? c.band : "null");

    tavrin_sim::set_ssid_unreadable(wireless, 1, 2, true);
    // The last table row was a successful read into this record, so it needs the pattern again.
    out = filled(kPattern);
    EXPECT_EQ(get_ass_wifi_conf_by_id(&out, 2, "5G"), -5);
    EXPECT_TRUE(all_bytes(out, 0, sizeof out, kPattern)) << "a failed read writes nothing";

    // The schedule service is asked only for a switched-off SSID.
    timers.fail(AP_TIMER_CMD_READ, -3, 0);
    // This SSID is switched on, so the failing timer service is never asked.
    EXPECT_EQ(get_ass_wifi_conf_by_id(&out, 0, "5G"), 0);
    out = filled(kPattern);
    EXPECT_EQ(get_ass_wifi_conf_by_id(&out, 1, "5G"), -6);
    EXPECT_EQ(text(out.ssid), "Orvane-5G-1") << "steps before the schedule are done";
    // The enable text at 252 depends on the schedule answer, so it and the bytes after it stay
    // unwritten.
    EXPECT_TRUE(all_bytes(out, 252, sizeof out, kPattern)) << "and none after";
}

TEST_F(WifiConfRead, ListsStopAtCountSkipUnreadableAndEndOnAScheduleFailure)
{
    std::vector<ass_wifi_conf> out(12, filled(0));
    EXPECT_EQ(get_all_ass_wifi_conf(out.data(), 1), 1);
    EXPECT_EQ(ssids_read(), std::vector<int>({0})) << "nothing read after the first record";
    tavrin_fake::clear_calls();
    EXPECT_EQ(get_all_ass_wifi_conf(out.data(), 10), 10);
    // Two bands of five SSIDs give 10 records, and a larger array does not raise the count.
    EXPECT_EQ(get_all_ass_wifi_conf(out.data(), 12), 10);
    EXPECT_EQ(out[9].ssid_index, 4);
    EXPECT_EQ(text(out[9].band), "5G");
    EXPECT_EQ(get_all_ass_wifi_conf(out.data(), 0), -1);
    EXPECT_EQ(get_all_ass_wifi_conf(nullptr, 3), -1);

    tavrin_sim::set_ssid_unreadable(wireless, 0, 0, true);
    tavrin_sim::set_ssid_unreadable(wireless, 0, 3, true);
    std::fill(out.begin(), out.end(), filled(0));
    EXPECT_EQ(get_all_ass_wifi_conf_by_mode(out.data(), 12, "2.4G"), 3);
    // Records are packed: with 0 and 3 unreadable, SSIDs 1, 2 and 4 land in slots 0, 1 and 2. The
    // index has to be taken from ssid_index, not from the slot.
    EXPECT_EQ(out[0].ssid_index, 1);
    EXPECT_EQ(out[1].ssid_index, 2);
    EXPECT_EQ(out[2].ssid_index, 4);
    EXPECT_EQ(get_all_ass_wifi_conf_by_mode(out.data(), 2, "5G"), 2);
    EXPECT_EQ(get_all_ass_wifi_conf_by_mode(out.data(), 0, "5G"), -1);
    EXPECT_EQ(get_all_ass_wifi_conf_by_mode(out.data(), 2, nullptr), -1);
    EXPECT_EQ(get_all_ass_wifi_conf_by_mode(out.data(), 2, "2.4 G"), -2);
    // Both unreadable SSIDs are on band 0, so 10 - 2 = 8 records remain.
    EXPECT_EQ(get_all_ass_wifi_conf(out.data(), 10), 8);

    // Band 0 SSID 1 is off: its schedule request fails the second time.
    tavrin_sim::set_ssid_unreadable(wireless, 0, 0, false);
    // Switching SSID 2 on keeps it from asking for a schedule. SSID 1 then makes the first
    // request, 3 is skipped as unreadable, and 4 makes the second, which fails.
    change_ssid(0, 2, [](wl_ssid_cfg &cfg) { cfg.enable = 1; });
    struct Case {
        bool all;
        // The same failure has its own code in each call: -2 from the read of both bands, -4 from
        // the read by mode.
        int result;
    } const cases[] = {{true, -2}, {false, -4}};
    for (const Case &c : cases) {
        std::fill(out.begin(), out.end(), filled(0));
        tavrin_fake::clear_calls();
        // Declared inside the loop, so the count starts at 0 for each case and the second request
        // fails both times.
        int requests = 0;
        tavrin_fake::script(
            "qv_ipc", [&requests](tavrin_fake::fake_call &) { return ++requests == 2 ? -3 : 0; }, 2);
        const int result = c.all ? get_all_ass_wifi_conf(out.data(), 10) : get_all_ass_wifi_conf_by_mode(out.data(), 10, "2.4G");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ssids_read(), std::vector<int>({0, 1, 2, 3, 4})) << "nothing read after the stop (3 is unreadable)";
        EXPECT_EQ(text(out[2].mac_filter_mode), "disable") << "earlier records complete";
        // SSID 3 takes no slot, so the record being filled when the read stops is out[3] with
        // index 4.
        EXPECT_EQ(out[3].ssid_index, 4) << "the current one partly filled";
        EXPECT_EQ(out[3].enable_text[0], '\0');
    }
}

} // namespace
