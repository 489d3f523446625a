// The wireless service against the real hostapd, run without a radio
// (driver "none": one BSS, no beacons): what the platform calls write runs
// on hostapd and reads back from it, what hostapd cannot run is refused and
// leaves the radio as it ran, the MAC filter is hostapd's access control,
// and an applied change posts the Wi-Fi change message.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "radio_fixture.h"
#include "services/wl_radio_cfg.h"
#include "services/wl_ssid_service.h"
#include "tavrin_event.h"
#include "tavrin_ipc.h"
#include "tavrin_wireless.h"

namespace {

using namespace radio_test;

const char *const KEY = "kitchen-door-7";

wl_ssid_cfg read_ssid(int band, int n, int *result)
{
    wl_ssid_cfg cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.size = WL_SSID_CFG_SIZE;
    *result = wl_get_ssid(band, n, &cfg);
    return cfg;
}

int radio_call(uint32_t command, wl_radio_cfg *block)
{
    ipc_arg a1{IPC_KIND_INT, 4, 0};
    ipc_arg a2{IPC_KIND_BUFFER, sizeof *block, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(block))};
    ipc_arg a3{IPC_KIND_INT, 4, 0};
    return ipc_clientcall(1, command, 3, &a1, &a2, &a3);
}

// The next Wi-Fi change message within 5 s; its words at 8, 16 and 44.
struct change {
    uint32_t group = 0, code = 0, ssid = 0;
};
bool next_change(nlk_handle *h, change *out)
{
    pollfd p{h->fd, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1)
        return false;
    uint8_t message[NLK_MSG_MAX] = {};
    if (nlk_msg_recv(h, message, sizeof message) < 0)
        return false;
    std::memcpy(&out->group, message + NLK_GROUP_OFFSET, 4);
    std::memcpy(&out->code, message + WIFI_EVENT_CODE_OFFSET, 4);
    std::memcpy(&out->ssid, message + WIFI_EVENT_SSID_OFFSET, 4);
    return true;
}

class WirelessService : public testing::Test {
protected:
    void SetUp() override
    {
        if (!program_exists(HOSTAPD))
            GTEST_SKIP() << HOSTAPD << " is not installed (scripts/deps installs it)";
        write_settings();
        service = start_service("wireless-service");
        ASSERT_TRUE(live::running(service)) << service.output();
        // The first state runs SSID 0 of band 0.
        ASSERT_TRUE(eventually([] { return hostapd("wlan0", "PING") == "PONG\n"; })) << service.output();
    }
    void TearDown() override
    {
        if (service.pid > 0)
            live::stop(service);
    }
    live::Process service;
};

TEST_F(WirelessService, AnSsidWrittenRunsOnHostapdAndReadsBackFromIt)
{
    int r;
    wl_ssid_cfg cfg = read_ssid(0, 0, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(cfg.enable, 1);
    EXPECT_STREQ(cfg.ssid, "Orvane-2.4G");
    EXPECT_EQ(cfg.security, 7);
    EXPECT_EQ(cfg.cipher, 3);
    EXPECT_EQ(std::strlen(cfg.key), 16u); // drawn at the first start: no key is built in
    nlk_handle events{};
    ASSERT_EQ(__nlk_msg_init(&events, NLK_GROUP_BIT(NLK_GROUP_WIFI), 0, 0), 0);

    std::memset(cfg.ssid, 0, sizeof cfg.ssid);
    std::strcpy(cfg.ssid, "Kitchen");
    std::memset(cfg.key, 0, sizeof cfg.key);
    std::strcpy(cfg.key, KEY);
    cfg.security = 8;
    cfg.cipher = 4;
    ASSERT_EQ(wl_set_ssid(0, 0, &cfg), 0) << service.output();
    const std::string running = hostapd("wlan0", "GET_CONFIG");
    EXPECT_NE(running.find("ssid=Kitchen\n"), std::string::npos) << running;
    EXPECT_NE(running.find("wpa=3\n"), std::string::npos) << running;
    EXPECT_NE(running.find("rsn_pairwise_cipher=CCMP TKIP\n"), std::string::npos) << running;
    change c;
    ASSERT_TRUE(next_change(&events, &c));
    EXPECT_EQ(c.group, NLK_GROUP_WIFI);
    EXPECT_EQ(c.code, WIFI_EVENT_BAND0);
    EXPECT_EQ(c.ssid, 0u);

    wl_ssid_cfg back = read_ssid(0, 0, &r);
    ASSERT_EQ(r, 0);
    EXPECT_STREQ(back.ssid, "Kitchen");
    EXPECT_EQ(back.security, 8);
    EXPECT_EQ(back.cipher, 4);
    EXPECT_STREQ(back.key, KEY);

    // The read is hostapd's, not a copy: a name changed behind the service's
    // back reads as hostapd runs it.
    ASSERT_EQ(hostapd("wlan0", "SET ssid changed-by-hand"), "OK\n");
    ASSERT_EQ(hostapd("wlan0", "RELOAD"), "OK\n");
    back = read_ssid(0, 0, &r);
    ASSERT_EQ(r, 0);
    EXPECT_STREQ(back.ssid, "changed-by-hand");

    // The key is in owner-only files and over sockets only.
    struct stat st;
    ASSERT_EQ(stat("/tmp/radio/hostapd-wlan0.conf", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat("/app/radio/wireless", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(service.output().find(KEY), std::string::npos);
    nlk_msg_close(&events);
}

TEST_F(WirelessService, WhatHostapdCannotRunIsRefusedAndTheRadioRunsOn)
{
    int r;
    wl_ssid_cfg before = read_ssid(0, 0, &r);
    ASSERT_EQ(r, 0);
    struct Case {
        const char *what;
        uint8_t security, cipher;
        const char *key;
    } cases[] = {
        {"802.1X without a RADIUS server", 4, 3, "passphrase"},
        {"WEP", 1, 1, "12345"},
        {"a passphrase too short", 7, 3, "short"},
        {"a cipher code without a name", 7, 9, "passphrase"},
    };
    for (const Case &c : cases) {
        wl_ssid_cfg cfg = before;
        std::strcpy(cfg.ssid, "Refused");
        cfg.security = c.security;
        cfg.cipher = c.cipher;
        std::memset(cfg.key, 0, sizeof cfg.key);
        std::strcpy(cfg.key, c.key);
        EXPECT_NE(wl_set_ssid(0, 0, &cfg), 0) << c.what;
    }
    // A second BSS: hostapd without a radio cannot add one, so it does not
    // start; the service goes back to what ran.
    wl_ssid_cfg second = read_ssid(0, 1, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(second.enable, 0);
    second.enable = 1;
    EXPECT_NE(wl_set_ssid(0, 1, &second), 0);
    EXPECT_EQ(read_ssid(0, 1, &r).enable, 0);
    const std::string kept = hostapd("wlan0", "GET_CONFIG");
    EXPECT_NE(kept.find("ssid=Orvane-2.4G\n"), std::string::npos) << kept << service.output();
    wl_ssid_cfg after = read_ssid(0, 0, &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    // The radio block: a channel the band does not have is refused, not
    // stored as another; one it has runs.
    wl_radio_cfg block{};
    ASSERT_EQ(radio_call(WL_CMD_RADIO_READ, &block), 0);
    EXPECT_EQ(block.radio_on, 1);
    EXPECT_EQ(block.channel, 6);
    EXPECT_EQ(block.bandwidth_code, WL_BANDWIDTH_20_40);
    for (uint8_t channel : {14, 36, 200}) {
        wl_radio_cfg bad = block;
        bad.channel = channel;
        EXPECT_NE(radio_call(WL_CMD_RADIO_WRITE, &bad), 0) << int(channel);
    }
    wl_radio_cfg wide = block;
    wide.bandwidth_code = WL_BANDWIDTH_80;
    EXPECT_NE(radio_call(WL_CMD_RADIO_WRITE, &wide), 0);
    EXPECT_NE(hostapd("wlan0", "STATUS").find("\nchannel=6\n"), std::string::npos);
    wl_radio_cfg eleven = block;
    eleven.channel = 11;
    eleven.bandwidth_code = WL_BANDWIDTH_20;
    ASSERT_EQ(radio_call(WL_CMD_RADIO_WRITE, &eleven), 0);
    const std::string status = hostapd("wlan0", "STATUS");
    EXPECT_NE(status.find("\nchannel=11\n"), std::string::npos) << status;
    EXPECT_NE(status.find("\nsecondary_channel=0\n"), std::string::npos) << status;
    ASSERT_EQ(radio_call(WL_CMD_RADIO_READ, &block), 0);
    EXPECT_EQ(block.channel, 11);
    EXPECT_EQ(block.aux_value, 11);
    EXPECT_EQ(block.bandwidth_code, WL_BANDWIDTH_20);
    // Radio off: hostapd stops; on: it runs again.
    block.radio_on = 0;
    ASSERT_EQ(radio_call(WL_CMD_RADIO_WRITE, &block), 0);
    EXPECT_EQ(hostapd("wlan0", "PING").rfind("(no reply", 0), 0u);
    block.radio_on = 1;
    ASSERT_EQ(radio_call(WL_CMD_RADIO_WRITE, &block), 0);
    EXPECT_EQ(hostapd("wlan0", "PING"), "PONG\n");
}

int dump(int kind, uint8_t *list) { return wireless_mac_filter_dump(0, 0, kind, WL_MAC_LIST_MAX, list); }

TEST_F(WirelessService, MacFilterListsAreHostapdsAccessControl)
{
    const uint8_t a[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, b[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};
    uint8_t list[WL_MAC_LIST_BYTES];
    ASSERT_EQ(wireless_mac_filter_set(WL_MAC_OP_ADD, 0, 0, WL_MAC_KIND_BLACK, a), 0);
    EXPECT_EQ(hostapd("wlan0", "DENY_ACL SHOW"), "00:11:22:33:44:55 VLAN_ID=0\n");
    ASSERT_EQ(wireless_mac_filter_set(WL_MAC_OP_ADD, 0, 0, WL_MAC_KIND_WHITE, b), 0);
    // The black list is in force: hostapd holds no accept list, which it
    // would check first.
    EXPECT_EQ(hostapd("wlan0", "ACCEPT_ACL SHOW"), "");
    EXPECT_EQ(dump(WL_MAC_KIND_BLACK, list), 1);
    EXPECT_EQ(dump(WL_MAC_KIND_WHITE, list), 1);
    ASSERT_EQ(wireless_mac_filter_set(WL_MAC_OP_REMOVE, 0, 0, WL_MAC_KIND_BLACK, a), 0);
    EXPECT_EQ(hostapd("wlan0", "DENY_ACL SHOW"), "");
    EXPECT_EQ(hostapd("wlan0", "ACCEPT_ACL SHOW"), "00:11:22:33:44:66 VLAN_ID=0\n");
    ASSERT_EQ(dump(WL_MAC_KIND_WHITE, list), 1);
    EXPECT_EQ(std::memcmp(list, b, 6), 0);
    EXPECT_NE(read_file("/tmp/radio/wlan0.accept").find("00:11:22:33:44:66"), std::string::npos);
    // Read back from hostapd: an entry it dropped is not reported.
    ASSERT_EQ(hostapd("wlan0", "ACCEPT_ACL DEL_MAC 00:11:22:33:44:66"), "OK\n");
    EXPECT_EQ(dump(WL_MAC_KIND_WHITE, list), 0);
    // Switched off: both lists go, in hostapd too.
    ASSERT_EQ(hostapd("wlan0", "ACCEPT_ACL ADD_MAC 00:11:22:33:44:66"), "OK\n");
    uint8_t block[MAC_FILTER_BLOCK_SIZE] = {MAC_FILTER_OFF_MODE};
    ipc_arg a1{IPC_KIND_INT, 4, 0}, a2{IPC_KIND_INT, 4, 0};
    ipc_arg a3{IPC_KIND_BUFFER, sizeof block, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(block))};
    ASSERT_EQ(ipc_clientcall(1, WL_CMD_MAC_FILTER_OFF, 3, &a1, &a2, &a3), 0);
    EXPECT_EQ(hostapd("wlan0", "ACCEPT_ACL SHOW"), "");
    EXPECT_EQ(dump(WL_MAC_KIND_WHITE, list), 0);
    EXPECT_EQ(dump(WL_MAC_KIND_BLACK, list), 0);
}

TEST_F(WirelessService, RecordsSurviveARestartAndAStoppedServiceStopsHostapd)
{
    int r;
    wl_ssid_cfg cfg = read_ssid(0, 0, &r);
    ASSERT_EQ(r, 0);
    std::strcpy(cfg.ssid, "Kept");
    ASSERT_EQ(wl_set_ssid(0, 0, &cfg), 0);
    live::stop(service);
    EXPECT_EQ(live::wait_exit(service, 5000), -1); // collected by stop already
    EXPECT_EQ(hostapd("wlan0", "PING").rfind("(no reply", 0), 0u);
    service = start_service("wireless-service");
    ASSERT_TRUE(live::running(service));
    ASSERT_TRUE(eventually([] { return hostapd("wlan0", "GET_CONFIG").find("ssid=Kept\n") != std::string::npos; }));
    EXPECT_STREQ(read_ssid(0, 0, &r).ssid, "Kept");
}

} // namespace
