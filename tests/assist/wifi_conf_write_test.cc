// Wi-Fi settings write: change detection, security and key, switches, the
// MAC filter, the failure codes in order and the quick-setup mark.
#include "wifi_conf_fixture.h"

#include "services/wl_ssid_service.h"

namespace {

using namespace wifi_conf;

// Drives set_ass_wifi_conf against the simulated platform. Each test reads a valid record with
// current(), changes some fields, writes it back, then compares the return code, the journal of
// platform calls and the stored state. The models and the journal are shared by the cases of a
// test, so a case that counts calls clears the journal after its own set-up. A failure that would
// also hit a read must be armed after current(), which expects its read to succeed. In the tables
// 0 means written, and a negative result names the step that stopped the write.
class WifiConfWrite : public Fixture {
protected:
    // What the app reads for SSID n of band b, into a zeroed record.
    static ass_wifi_conf current(int band, int n, int ext_valid = 0)
    {
        ass_wifi_conf c = filled(0);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a
        // failed read is reported and the case runs on.
        EXPECT_EQ(get_ass_wifi_conf_by_id(&c, n, band == 0 ? "2.4G" : "5G"), 0);
        // Set after the read so that the caller decides: with 0 the write ignores differences in
        // the switch and filter fields.
        c.ext_valid = ext_valid;
        return c;
    }

    // Clears the whole field first, because leftover bytes behind the text count as a change. The
    // copy is not bounded: value must not be longer than size, and one of exactly that size leaves
    // no NUL.
    static void set_text(char *field, size_t size, const std::string &value)
    {
        std::memset(field, 0, size);
        std::memcpy(field, value.data(), value.size());
    }

    wl_ssid_cfg stored(int band, int n) { return tavrin_sim::stored_ssid(wireless, band, n); }

    // Counts attempts, not successes: a write the platform refuses is in the journal too.
    static size_t writes() { return count("wl_set_ssid"); }
};

// Takes sizeof of the field, so it works only on a real array member; a pointer would give the
// size of the pointer.
#define SET(field, value) set_text(field, sizeof field, value)

// Result -6 means that nothing relevant differs, and then neither the SSID nor the filter may be
// touched. The last four rows show that the comparison covers raw bytes: a stray byte behind the
// name's end or past mac_num is enough to cause a write.
TEST_F(WifiConfWrite, ChangeDetection)
{
    // Two listed entries make mac_num = 0 a real difference and put slots 5 and 31 past the end of
    // the list.
    set_list(0, 1, WL_MAC_KIND_WHITE, 2);
    struct Case {
        const char *what;
        int ext_valid;
        void (*change)(ass_wifi_conf &);
        int result;
    } const cases[] = {
        {"unchanged", 0, [](ass_wifi_conf &) {}, -6},
        {"unchanged, ext_valid 1", 1, [](ass_wifi_conf &) {}, -6},
        {"switch only, ext_valid 0", 0, [](ass_wifi_conf &c) { SET(c.enable_text, "yes"); }, -6},
        {"filter only, ext_valid 0", 0, [](ass_wifi_conf &c) { c.mac_num = 0; }, -6},
        {"hw_addr only", 1, [](ass_wifi_conf &c) { c.hw_addr[0] ^= 1; }, -6},
        {"stale name tail", 0, [](ass_wifi_conf &c) { c.ssid[30] = 'x'; }, 0},
        {"stale gap", 0, [](ass_wifi_conf &c) { c.reserved_246[1] = 1; }, 0},
        {"stale entry past mac_num", 1, [](ass_wifi_conf &c) { c.mac_list[5][0] = 1; }, 0},
        {"stale slot past mac_num", 1, [](ass_wifi_conf &c) { c.host_names[31][3] = 'h'; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The model is not reset between cases, so each one reads afresh and takes what earlier
        // cases wrote as its starting point.
        ass_wifi_conf conf = current(0, 1, c.ext_valid);
        c.change(conf);
        // Drops the journal of earlier cases; otherwise their writes would be counted here.
        tavrin_fake::clear_calls();
        EXPECT_EQ(set_ass_wifi_conf(&conf), c.result);
        EXPECT_EQ(writes(), c.result == 0 ? 1u : 0u);
        if (c.result != 0) {
            EXPECT_EQ(count("wireless_mac_filter_set"), 0u) << "the filter was rebuilt";
        }
    }
}

// Each row gives the texts sent and the codes stored afterwards. Only the exact lower-case PSK
// names are taken. An unsupported security text stops with -9 before the platform is called, while
// an unknown cipher text gets as far as the platform and comes back as -10. With an empty key the
// SSID is stored with security 0 and cipher 0, whatever the texts say.
TEST_F(WifiConfWrite, SecurityAndKey)
{
    // With "tail" added the key has 68 characters, of which 64 are stored.
    const std::string key64(64, 'k');
    struct Case {
        const char *security, *cipher;
        std::string key;
        int result;
        uint8_t code, cipher_code;
        size_t key_length; // in the platform record afterwards
    } const cases[] = {
        {"wpapsk", "tkip", "key-for-wpapsk", 0, 6, 2, 14},
        {"wpa2psk", "aes", "key-for-wpa2psk", 0, 7, 3, 15},
        {"wpapskwpa2psk", "aestkip", "key-mixed", 0, 8, 4, 9},
        {"wpa2psk", "aes", "", 0, 0, 0, 19}, // the first key stays
        {"open", "none", "a-key", -9, 7, 3, 19},
        {"share", "wep", "a-key", -9, 7, 3, 19},
        {"wpa", "aes", "a-key", -9, 7, 3, 19},
        {"wpa2", "aes", "a-key", -9, 7, 3, 19},
        {"WPA2PSK", "aes", "a-key", -9, 7, 3, 19},
        {"wpa2psk", "ccmp", "a-key", -10, 7, 3, 19},
        {"wpa2psk", "aes", key64 + "tail", 0, 7, 3, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.security) + "/" + c.cipher + " key length " + std::to_string(c.key.size()));
        // Back to security 7, cipher 3 and a 19-character key, which is what the refused rows must
        // still find afterwards.
        wireless.reset();
        ass_wifi_conf conf = current(0, 0);
        SET(conf.ssid, "renamed");
        SET(conf.security, c.security);
        SET(conf.cipher, c.cipher);
        // Not done with SET, whose copy has no bound: the 68-character key is cut to the size of
        // the field here.
        std::memset(conf.key, 0, sizeof conf.key);
        std::memcpy(conf.key, c.key.data(), std::min(c.key.size(), sizeof conf.key));
        tavrin_fake::clear_calls();
        EXPECT_EQ(set_ass_wifi_conf(&conf), c.result);
        const auto sets = tavrin_fake::calls_named("wl_set_ssid");
        // One call for success and for -10, none for -9.
        EXPECT_EQ(sets.size(), c.result == -9 ? 0u : 1u);
        if (c.result == -10) {
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_EQ(sets[0].data[47], 255) << "an unknown cipher reaches the platform as 255";
        }
        const wl_ssid_cfg cfg = stored(0, 0);
        EXPECT_EQ(cfg.security, c.code);
        EXPECT_EQ(cfg.cipher, c.cipher_code);
        EXPECT_EQ(strnlen(cfg.key, sizeof cfg.key), c.key_length);
        // The empty-key row has no new key to compare, so it is left out here.
        if (c.result == 0 && !c.key.empty()) {
            EXPECT_TRUE(std::memcmp(cfg.key, c.key.data(), c.key_length) == 0) << "key differs";
            EXPECT_EQ(cfg.key_interval, 3600);
        }
    }

    // A name field without a NUL: 32 characters stored, NUL at byte 39.
    wireless.reset();
    ass_wifi_conf conf = current(1, 2);
    // Overwrites the terminator as well, so the write has to stop at the field's end by itself.
    std::memset(conf.ssid, 'n', sizeof conf.ssid);
    ASSERT_EQ(set_ass_wifi_conf(&conf), 0);
    const wl_ssid_cfg cfg = stored(1, 2);
    EXPECT_EQ(std::string(cfg.ssid), std::string(32, 'n'));
    EXPECT_EQ(tavrin_fake::calls_named("wl_set_ssid").back().data[39], 0);
    // Bytes the write does not name go back as read.
    const wl_ssid_cfg first = [] { wl_ssid_cfg c; tavrin_sim::initial_ssid(1, 2, &c); return c; }();
    // The first state fills these bytes with a pattern, so a record built from zeros instead of
    // from the one read would fail here.
    EXPECT_EQ(std::memcmp(cfg.reserved_120, first.reserved_120, sizeof cfg.reserved_120), 0);
    EXPECT_EQ(std::memcmp(cfg.reserved_113, first.reserved_113, sizeof cfg.reserved_113), 0);
}

// Only "yes" and "no" have a meaning. The inverse flag shows it best: "no" stores 1, while "on"
// leaves the 0 that was there and is not taken for a "no".
TEST_F(WifiConfWrite, Switches)
{
    struct Case {
        const char *text;
        uint8_t enable, plain, inverse; // from 0, 0, 0 as stored
    } const cases[] = {{"yes", 1, 1, 0}, {"no", 0, 0, 1}, {"on", 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        wireless.reset();
        ass_wifi_conf conf = current(0, 3, 1);
        // The new name makes sure there is a difference, so the result cannot be -6 whatever the
        // switches read before.
        SET(conf.ssid, "other");
        SET(conf.enable_text, c.text);
        SET(conf.flag_plain_text, c.text);
        SET(conf.flag_inverse_text, c.text);
        ASSERT_EQ(set_ass_wifi_conf(&conf), 0);
        const wl_ssid_cfg cfg = stored(0, 3);
        EXPECT_EQ(cfg.enable, c.enable);
        EXPECT_EQ(cfg.flag_plain, c.plain);
        EXPECT_EQ(cfg.flag_inverse, c.inverse);
    }

    // Held off by the schedule: reads "yes", and a write with ext_valid 1
    // switches it on.
    wireless.reset();
    // SSID 4 is off in the first state, so the 1 expected at the end can only come from writing
    // back the "yes" that was read.
    ASSERT_TRUE(timers.hold(1, 4, 1));
    ass_wifi_conf conf = current(1, 4, 1);
    EXPECT_EQ(text(conf.enable_text), "yes");
    SET(conf.ssid, "held");
    ASSERT_EQ(set_ass_wifi_conf(&conf), 0);
    EXPECT_EQ(stored(1, 4).enable, 1);
}

// Both lists start filled, one black and two white entries, so each row shows which list is
// replaced and which is left alone. "black" with 3 replaces the one black entry and keeps both
// white ones; "disable" empties both; the unknown "blacklist" changes neither. A count of 0 or
// below only clears the chosen list. Reading back reports black as long as that list has entries,
// even right after a "white" write, and white only when black is empty.
TEST_F(WifiConfWrite, Filter)
{
    struct Case {
        const char *mode;
        int mac_num;
        int black_after, white_after; // entries listed afterwards
        bool off;
        const char *read_mode; // what a read reports then
    } const cases[] = {
        {"black", 3, 3, 2, false, "black"},
        {"white", 4, 1, 4, false, "black"},
        {"disable", 3, 0, 0, true, "disable"},
        {"blacklist", 3, 1, 2, false, "black"},
        {"black", 0, 0, 2, false, "white"},
        {"white", -2, 1, 0, false, "black"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.mac_num));
        wireless.reset();
        set_list(1, 1, WL_MAC_KIND_BLACK, 1, 0x77);
        set_list(1, 1, WL_MAC_KIND_WHITE, 2, 0x88);
        ass_wifi_conf conf = current(1, 1, 1);
        SET(conf.mac_filter_mode, c.mode);
        conf.mac_num = c.mac_num;
        // Fills all 32 slots whatever mac_num says, so a write that ignored mac_num would leave
        // too many entries.
        for (int i = 0; i < 32; ++i)
            std::memcpy(conf.mac_list[i], macs(32).data() + 6 * i, 6);
        ASSERT_EQ(set_ass_wifi_conf(&conf), 0);
        uint8_t list[WL_MAC_LIST_BYTES];
        EXPECT_EQ(tavrin_sim::mac_list(wireless, 1, 1, WL_MAC_KIND_BLACK, list), c.black_after);
        EXPECT_EQ(tavrin_sim::mac_list(wireless, 1, 1, WL_MAC_KIND_WHITE, list), c.white_after);
        EXPECT_EQ(tavrin_sim::mac_filter_off(wireless, 1, 1), c.off);
        EXPECT_EQ(text(current(1, 1).mac_filter_mode), c.read_mode);
    }

    // mac_num 33: the SSID is written, the filter untouched.
    wireless.reset();
    set_list(1, 1, WL_MAC_KIND_BLACK, 1, 0x77);
    ass_wifi_conf conf = current(1, 1, 1);
    SET(conf.ssid, "thirty-three");
    SET(conf.mac_filter_mode, "black");
    // One more than the record has slots for. The count is checked only after the SSID has been
    // written, hence the new name together with -11.
    conf.mac_num = 33;
    tavrin_fake::clear_calls();
    EXPECT_EQ(set_ass_wifi_conf(&conf), -11);
    EXPECT_EQ(std::string(stored(1, 1).ssid), "thirty-three");
    EXPECT_EQ(count("wireless_mac_filter_set"), 0u);

    // A dump answering 40 while clearing: 32 removals, no over-read.
    SET(conf.ssid, "forty");
    // With nothing to add, each filter call counted below is a removal. The answer of 40 must be
    // cut to the 32 entries that a list can hold.
    conf.mac_num = 0;
    script_dump(40, 0);
    tavrin_fake::clear_calls();
    EXPECT_EQ(set_ass_wifi_conf(&conf), 0);
    EXPECT_EQ(count("wireless_mac_filter_set"), 32u);
}

// A failure part way does not roll back. For "black", call 1 removes the old entry, call 2 adds
// the first new one and call 3 fails, leaving one black entry. For "white", calls 1 and 2 remove,
// call 3 adds and call 4 fails, leaving one white entry. For "disable", both lists are already
// empty when switching the filter off fails.
TEST_F(WifiConfWrite, FilterFailuresKeepWhatWasDone)
{
    struct Case {
        const char *mode;
        int fail_at; // the failing filter call, from 1 (0: 30027 fails)
        int result;
        int black_after, white_after;
    } const cases[] = {{"black", 3, -12, 1, 2}, {"white", 4, -13, 1, 1}, {"disable", 0, -14, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Runs the fixture's whole set-up again, not just a model reset, so that each case starts
        // from the fixture's own first state.
        SetUp();
        set_list(0, 4, WL_MAC_KIND_BLACK, 1, 0x77);
        set_list(0, 4, WL_MAC_KIND_WHITE, 2, 0x88);
        ass_wifi_conf conf = current(0, 4, 1);
        SET(conf.ssid, "failing");
        SET(conf.mac_filter_mode, c.mode);
        conf.mac_num = 3;
        for (int i = 0; i < 3; ++i)
            std::memcpy(conf.mac_list[i], macs(3).data() + 6 * i, 6);
        // Armed after the lists are filled and the record is read, so that call numbers count from
        // the write itself.
        if (c.fail_at == 0)
            wireless.fail(WL_CMD_MAC_FILTER_OFF, -3, 1);
        else
            fail_nth_request(WL_SSID_CMD_FILTER, c.fail_at, -1);
        EXPECT_EQ(set_ass_wifi_conf(&conf), c.result);
        uint8_t list[WL_MAC_LIST_BYTES];
        EXPECT_EQ(tavrin_sim::mac_list(wireless, 0, 4, WL_MAC_KIND_BLACK, list), c.black_after);
        EXPECT_EQ(tavrin_sim::mac_list(wireless, 0, 4, WL_MAC_KIND_WHITE, list), c.white_after);
        EXPECT_EQ(std::string(stored(0, 4).ssid), "failing");
    }
}

// Where a row has two faults, the result shows which check comes first: index before band (-2, not
// -3), and reading the SSID before judging its security text (-5, not -9). The write reads the
// SSID twice; a failing first read gives -5, a failing second one -7.
TEST_F(WifiConfWrite, FailureCodesInTheOrderOfTheirChecks)
{
    EXPECT_EQ(set_ass_wifi_conf(nullptr), -1);
    // Names the failure to arm once the record has been read; kNone leaves the models working.
    enum Prepare { kNone,
                   UNREADABLE,
                   kScheduleDown,
                   kSecondReadFails,
                   REFUSED };
    struct Case {
        const char *what;
        void (*change)(ass_wifi_conf &);
        Prepare prepare;
        int result;
    } const cases[] = {
        {"index 5, bad band", [](ass_wifi_conf &c) { c.ssid_index = 5; SET(c.band, "x"); }, kNone, -2},
        {"index -1", [](ass_wifi_conf &c) { c.ssid_index = -1; }, kNone, -2},
        {"band lower case", [](ass_wifi_conf &c) { SET(c.band, "2.4g"); }, kNone, -3},
        {"unreadable, with a bad key mode", [](ass_wifi_conf &c) { SET(c.security, "open"); }, UNREADABLE, -5},
        {"schedule down for an off SSID", [](ass_wifi_conf &c) { c.ssid_index = 1; }, kScheduleDown, -5},
        {"second read fails", [](ass_wifi_conf &) {}, kSecondReadFails, -7},
        {"platform refuses", [](ass_wifi_conf &) {}, REFUSED, -10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // SSID 0 is the one that asks for the quick-setup mark, so finding no such call below
        // means that the write stopped before it.
        ass_wifi_conf conf = current(0, 0);
        SET(conf.ssid, "changed");
        c.change(conf);
        if (c.prepare == UNREADABLE)
            tavrin_sim::set_ssid_unreadable(wireless, 0, 0, true);
        if (c.prepare == kScheduleDown)
            timers.fail(AP_TIMER_CMD_READ, -3, 0);
        if (c.prepare == kSecondReadFails)
            fail_nth_request(WL_SSID_CMD_GET, 2, -5);
        if (c.prepare == REFUSED)
            wireless.fail(WL_SSID_CMD_SET, -1, 1);
        tavrin_fake::clear_calls();
        EXPECT_EQ(set_ass_wifi_conf(&conf), c.result);
        // Only the refusal by the platform comes after an attempt to write; the other checks stop
        // earlier.
        EXPECT_EQ(writes(), c.result == -10 ? 1u : 0u);
        EXPECT_EQ(count("wireless_mac_filter_set") + count("zel_have_fast_config"), 0u);
        EXPECT_TRUE(tavrin_sim::setup_pending(wireless));
    }
}

// Only SSID 0 of either band asks whether quick setup is pending, and only a pending one is marked
// done. If marking fails the result is -15, but the settings stay applied.
TEST_F(WifiConfWrite, QuickSetupMark)
{
    struct Case {
        int band, index;
        bool pending;
        int fail_done;
        int result;
        size_t asks, marks;
    } const cases[] = {
        {0, 1, true, 0, 0, 0, 0},
        {1, 4, true, 0, 0, 0, 0},
        {0, 0, true, 0, 0, 1, 1},
        {1, 0, true, 0, 0, 1, 1},
        {1, 0, false, 0, 0, 1, 0},
        {0, 0, true, -3, -15, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.band * 10 + c.index);
        wireless.reset();
        tavrin_sim::set_setup_pending(wireless, c.pending);
        if (c.fail_done)
            wireless.fail(WL_SSID_CMD_SETUP_DONE, c.fail_done, 1);
        ass_wifi_conf conf = current(c.band, c.index);
        SET(conf.ssid, "setup");
        tavrin_fake::clear_calls();
        EXPECT_EQ(set_ass_wifi_conf(&conf), c.result);
        EXPECT_EQ(count("zel_have_fast_config"), c.asks);
        EXPECT_EQ(count("zel_set_fast_config_done"), c.marks);
        // Pending survives if no mark was made or the mark failed. Row {0, 0, true, 0} made one
        // good mark, so it must now be clear; with fail_done -3 it must still be set.
        EXPECT_EQ(tavrin_sim::setup_pending(wireless), c.pending && (c.marks == 0 || c.fail_done != 0));
        EXPECT_EQ(std::string(stored(c.band, c.index).ssid), "setup") << "applied before the mark";
    }
}

} // namespace
