// The simulated SSIDs behind the platform's SSID calls, routed in-process:
// the first state, what the platform refuses, the lists, command 30027, the
// quick-setup mark, the store and the change message.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <cstring>

#include "services/ipc_args.h"
#include "services/wl_ssid_service.h"
#include "tavrin_event.h"
#include "tavrin_fake.h"
#include "tavrin_setup.h"
#include "tavrin_wireless.h"
#include "sim/wireless_ssids.h"

namespace {

using tavrin_sim::wireless_model;

// Tests the simulated SSIDs through the same platform calls that the product code uses. SetUp
// clears the fake's journal, resets the model and routes the calls to it in-process, so a call
// such as wl_set_ssid ends up in the member model and its effect can be read back by call or
// directly from the model. Tests of a restart construct a second model, which loads the store that
// the first has written; platform calls reach that one only after routing again.
class WirelessSsids : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        model.reset();
        tavrin_sim::route_in_process(model);
    }

    // The size field must be filled in before the call. The record is returned even when the read
    // fails, so a caller that expects a refusal has to pass result.
    static wl_ssid_cfg read(int band, int ssid, int *result = nullptr)
    {
        wl_ssid_cfg cfg;
        std::memset(&cfg, 0, sizeof cfg);
        cfg.size = WL_SSID_CFG_SIZE;
        const int r = wl_get_ssid(band, ssid, &cfg);
        if (result)
            *result = r;
        return cfg;
    }

    wireless_model model;
};

// Only SSID 0 of each band starts switched on, with security 7, cipher 3 and a key; the others are
// off and have none.
TEST_F(WirelessSsids, FirstStateIsAPlausibleRouter)
{
    for (int band = 0; band < 2; ++band)
        for (int n = 0; n < WL_SSIDS_PER_BAND; ++n) {
            SCOPED_TRACE(band * 10 + n);
            int result = 1;
            const wl_ssid_cfg cfg = read(band, n, &result);
            ASSERT_EQ(result, 0);
            EXPECT_EQ(cfg.size, WL_SSID_CFG_SIZE);
            EXPECT_EQ(cfg.enable, n == 0 ? 1 : 0);
            EXPECT_EQ(cfg.security, n == 0 ? 7 : 0);
            EXPECT_EQ(cfg.cipher, n == 0 ? 3 : 0);
            EXPECT_EQ(std::strlen(cfg.key) > 0, n == 0);
            // The last two address bytes carry band and index, so no two SSIDs share an address:
            // band 1, SSID 3 ends in 1, 3.
            EXPECT_EQ(cfg.hw_addr[4], band);
            EXPECT_EQ(cfg.hw_addr[5], n);
            EXPECT_NE(cfg.reserved_120[0], 0); // unnamed bytes: a pattern
        }
    // One past the end in each direction: bands are 0 and 1, SSIDs 0 to 4.
    int result = 0;
    read(2, 0, &result);
    EXPECT_LT(result, 0);
    read(0, 5, &result);
    EXPECT_LT(result, 0);
}

// Each case alters one good record and writes it back. Security 5 and 9 lie just outside the
// accepted 6 to 8, and cipher 255 is what the settings write sends for a cipher text it does not
// know.
TEST_F(WirelessSsids, SetRefusesWhatThePlatformCannotTakeAndStoresTheRest)
{
    struct Case {
        const char *what;
        void (*change)(wl_ssid_cfg &);
        bool taken;
    } cases[] = {
        {"renamed", [](wl_ssid_cfg &c) { std::strcpy(c.ssid, "attic"); }, true},
        {"size 387", [](wl_ssid_cfg &c) { c.size = 387; }, false},
        {"name without NUL", [](wl_ssid_cfg &c) { std::memset(c.ssid, 'n', sizeof c.ssid); }, false},
        {"key without NUL", [](wl_ssid_cfg &c) { std::memset(c.key, 'k', sizeof c.key); }, false},
        {"security 5", [](wl_ssid_cfg &c) { c.security = 5; }, false},
        {"security 9", [](wl_ssid_cfg &c) { c.security = 9; }, false},
        {"cipher 255", [](wl_ssid_cfg &c) { c.cipher = 255; }, false},
        {"security 8, cipher 4", [](wl_ssid_cfg &c) { c.security = 8, c.cipher = 4; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model.reset();
        wl_ssid_cfg cfg = read(1, 2);
        const wl_ssid_cfg before = cfg;
        c.change(cfg);
        const int result = wl_set_ssid(1, 2, &cfg);
        EXPECT_EQ(result == 0, c.taken) << result;
        const wl_ssid_cfg now = read(1, 2);
        // Compares whole records: an accepted write must read back byte for byte, and a refused
        // one must leave the old record complete.
        EXPECT_EQ(std::memcmp(&now, c.taken ? &cfg : &before, sizeof now), 0);
    }
    // The journal names each call with its record.
    ASSERT_FALSE(tavrin_fake::calls_named("wl_set_ssid").empty());
    // The entire record is kept, which lets other tests look at single bytes of what was sent.
    EXPECT_EQ(tavrin_fake::calls_named("wl_set_ssid").back().data.size(), sizeof(wl_ssid_cfg));
}

// Fills one white list to its limit and then tries the edges: duplicates, overflow, unknown codes,
// removal of an absent entry, and dumps of fewer or more entries than exist.
TEST_F(WirelessSsids, ListsAddRemoveAndDumpNoMoreThanAsked)
{
    uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0};
    for (int i = 0; i < WL_MAC_LIST_MAX; ++i) {
        mac[5] = static_cast<uint8_t>(i);
        ASSERT_EQ(wireless_mac_filter_set(WL_MAC_OP_ADD, 0, 3, WL_MAC_KIND_WHITE, mac), 0);
    }
    // The list is full at this point, so a repeated address must be recognised before the limit is
    // checked.
    mac[5] = 0;
    EXPECT_EQ(wireless_mac_filter_set(WL_MAC_OP_ADD, 0, 3, WL_MAC_KIND_WHITE, mac), 0) << "twice: kept once";
    mac[5] = 99;
    EXPECT_NE(wireless_mac_filter_set(WL_MAC_OP_ADD, 0, 3, WL_MAC_KIND_WHITE, mac), 0) << "full";
    EXPECT_NE(wireless_mac_filter_set(1, 0, 3, WL_MAC_KIND_WHITE, mac), 0) << "unknown operation";
    EXPECT_NE(wireless_mac_filter_set(WL_MAC_OP_ADD, 0, 3, 3, mac), 0) << "unknown kind";
    EXPECT_EQ(wireless_mac_filter_set(WL_MAC_OP_REMOVE, 0, 3, WL_MAC_KIND_WHITE, mac), 0) << "absent";

    // Room for one entry more than a full list, filled with 0xee so that a write past the expected
    // end shows up.
    uint8_t list[WL_MAC_LIST_BYTES + 6];
    std::memset(list, 0xee, sizeof list);
    EXPECT_EQ(wireless_mac_filter_dump(0, 3, WL_MAC_KIND_WHITE, 4, list), 4);
    // Four entries take bytes 0 to 23, so byte 24 must still hold the filler.
    EXPECT_EQ(list[4 * 6], 0xee) << "a fifth entry was written";
    EXPECT_EQ(wireless_mac_filter_dump(0, 3, WL_MAC_KIND_WHITE, 40, list), 32);
    EXPECT_EQ(list[32 * 6], 0xee);
    EXPECT_EQ(wireless_mac_filter_dump(0, 3, WL_MAC_KIND_BLACK, 32, list), 0) << "kinds apart";

    mac[5] = 0;
    // Removes the first entry. The 31 left also confirm that the repeated add did not make a
    // second copy.
    EXPECT_EQ(wireless_mac_filter_set(WL_MAC_OP_REMOVE, 0, 3, WL_MAC_KIND_WHITE, mac), 0);
    EXPECT_EQ(wireless_mac_filter_dump(0, 3, WL_MAC_KIND_WHITE, 32, list), 31);
    EXPECT_EQ(list[5], 1) << "the rest moves up in order";
}

TEST_F(WirelessSsids, FilterOffTakesOnlyTheWholeBlock)
{
    mac_filter_block block;
    std::memset(&block, 0, sizeof block);
    block.mode = MAC_FILTER_OFF_MODE;
    for (uint32_t length : {700u, 702u, 701u}) {
        ipc_arg a1 = ipc_int_arg(1), a2 = ipc_int_arg(4), a3 = ipc_buffer_arg(&block, length);
        uint8_t room[702] = {};
        if (length != sizeof block)
            a3.value = static_cast<ipc_word>(reinterpret_cast<uintptr_t>(room));
        const int result = ipc_clientcall(1, WL_CMD_MAC_FILTER_OFF, 3, &a1, &a2, &a3);
        EXPECT_EQ(result == 0, length == sizeof block) << length;
        EXPECT_EQ(tavrin_sim::mac_filter_off(model, 1, 4), length == sizeof block);
    }
}

// A non-zero answer means that quick setup is still pending. The one armed failure leaves it
// pending, the retry clears it, and a new model finds it cleared in the store.
TEST_F(WirelessSsids, QuickSetupMarkIsPendingUntilDoneAndCanFail)
{
    EXPECT_NE(zel_have_fast_config(), 0);
    model.fail(WL_SSID_CMD_SETUP_DONE, -3, 1);
    EXPECT_NE(zel_set_fast_config_done(), 0);
    EXPECT_NE(zel_have_fast_config(), 0);
    EXPECT_EQ(zel_set_fast_config_done(), 0);
    EXPECT_EQ(zel_have_fast_config(), 0);
    wireless_model restarted;
    EXPECT_FALSE(tavrin_sim::setup_pending(restarted));
}

// Changes a name, a list and the unreadable mark on three different SSIDs, then looks for each in
// a new model.
TEST_F(WirelessSsids, StoreSurvivesARestartOwnerOnlyAndChangesAreAnnounced)
{
    nlk_handle wifi{};
    ASSERT_EQ(nlk_start_msg(2, 0), 0);
    // The listener has to join the group before the write, or the change message would go out with
    // nobody to receive it.
    ASSERT_EQ(__nlk_msg_init(&wifi, NLK_GROUP_BIT(NLK_GROUP_WIFI), 0, 0), 0);

    wl_ssid_cfg cfg = read(1, 0);
    std::strcpy(cfg.ssid, "cellar");
    ASSERT_EQ(wl_set_ssid(1, 0, &cfg), 0);
    const uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    tavrin_sim::set_mac_list(model, 0, 1, WL_MAC_KIND_BLACK, mac, 1);
    tavrin_sim::set_ssid_unreadable(model, 0, 4, true);

    // Waits at most five seconds, so a missing message fails the test instead of blocking it in
    // the receive call.
    pollfd p{wifi.fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    uint8_t message[NLK_MSG_MAX] = {};
    ASSERT_EQ(nlk_msg_recv(&wifi, message, sizeof message), static_cast<int>(WIFI_EVENT_SIZE));
    const uint32_t offsets[5] = {8, 12, 16, 40, 44};
    // The words are copied out by offset, since the byte buffer has no alignment fit for reading
    // them in place.
    uint32_t words[5];
    for (int i = 0; i < 5; ++i)
        std::memcpy(&words[i], message + offsets[i], 4);
    EXPECT_EQ(words[0], NLK_GROUP_WIFI);
    EXPECT_EQ(words[1], WIFI_EVENT_KIND);
    // The write was to band 1, and the message must say so.
    EXPECT_EQ(words[2], WIFI_EVENT_BAND1);
    EXPECT_EQ(words[3], 0u);
    EXPECT_EQ(words[4], 0u);
    nlk_msg_close(&wifi);

    wireless_model restarted;
    EXPECT_STREQ(tavrin_sim::stored_ssid(restarted, 1, 0).ssid, "cellar");
    uint8_t list[WL_MAC_LIST_BYTES];
    EXPECT_EQ(tavrin_sim::mac_list(restarted, 0, 1, WL_MAC_KIND_BLACK, list), 1);
    // Without this, the read below would be answered by the old model from memory and prove
    // nothing about the store.
    tavrin_sim::route_in_process(restarted);
    int result = 0;
    read(0, 4, &result);
    EXPECT_LT(result, 0) << "still unreadable";

    for (const char *file : {"ssids", "mac_lists", "ssid_state"}) {
        struct stat st {};
        ASSERT_EQ(stat((std::string(wireless_model::DEFAULT_DIR) + "/" + file).c_str(), &st), 0) << file;
        // The SSID records contain the Wi-Fi keys, so neither group nor others may have any access
        // to the files.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

} // namespace
