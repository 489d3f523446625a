// The AP timer service switching the SSIDs at the schedule's edges (the
// host platform's clock moved, both services as processes, hostapd without
// a radio), and the WISP service handing the upstream network to
// wpa_supplicant and writing the BSSID it associates with.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assist.h"
#include "radio_fixture.h"
#include "services/ap_timer_table.h"
#include "services/wisp.h"
#include "tavrin_host.h"
#include "tavrin_ipc.h"
#include "tavrin_wireless.h"

namespace {

using namespace radio_test;

int timer_call(uint32_t command, ipc_arg a1, ipc_arg a2)
{
    ipc_arg a3{IPC_KIND_INT, 4, 0};
    return qv_ipc(AP_TIMER_PATH, command, 3, &a1, &a2, &a3);
}

ipc_arg buffer(void *p, uint32_t n) { return {IPC_KIND_BUFFER, n, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(p))}; }
const ipc_arg NONE = {IPC_KIND_INT, 4, 0};

void set_clock(int mday, int hour, int min)
{
    struct tm when {};
    when.tm_year = 126; // 2026-06-01 is a Monday
    when.tm_mon = 5;
    when.tm_mday = mday;
    when.tm_hour = hour;
    when.tm_min = min;
    when.tm_isdst = -1;
    tavrin_host::clock_set_local(when);
}

int enable_of(int band, int n)
{
    wl_ssid_cfg cfg{};
    cfg.size = WL_SSID_CFG_SIZE;
    return wl_get_ssid(band, n, &cfg) == 0 ? cfg.enable : -1;
}

uint8_t held(int band, int n)
{
    ap_timer_table table{};
    return timer_call(AP_TIMER_CMD_READ, NONE, buffer(&table, sizeof table)) == 0 ? table.head.ssid_held[band][n]
                                                                                  : 255;
}

TEST(ApTimerService, AWindowHoldsTheSsidsOffAndItsEndBringsThemBack)
{
    if (!program_exists(HOSTAPD))
        GTEST_SKIP() << HOSTAPD << " is not installed (scripts/deps installs it)";
    write_settings();
    set_clock(1, 21, 0);
    live::Process wireless = start_service("wireless-service");
    live::Process timer = start_service("ap-timer-service", ON_HOST_PLATFORM); // its clock is the host's
    ASSERT_TRUE(live::running(wireless) && live::running(timer)) << wireless.output() << timer.output();
    ASSERT_TRUE(eventually([] { return hostapd("wlan0", "PING") == "PONG\n"; }));

    ap_timer_entry entry{};
    entry.enable = 1;
    entry.days[0] = 1; // Monday
    entry.start_hour = 22;
    entry.end_hour = 23;
    ASSERT_EQ(timer_call(AP_TIMER_CMD_ADD, buffer(&entry, sizeof entry), NONE), 0);
    entry.start_hour = 25;
    EXPECT_EQ(timer_call(AP_TIMER_CMD_ADD, buffer(&entry, sizeof entry), NONE), -1);
    live::sleep_ms(1500); // two of the service's seconds outside the window: nothing moves
    EXPECT_EQ(enable_of(0, 0), 1);

    set_clock(1, 22, 0);
    ASSERT_TRUE(eventually([] { return enable_of(0, 0) == 0 && held(0, 0) == 1; })) << timer.output();
    // Its only SSID off, the band's hostapd stops.
    EXPECT_TRUE(eventually([] { return hostapd("wlan0", "PING").rfind("(no reply", 0) == 0; }));
    EXPECT_EQ(held(0, 1), 0); // it was off already: not the schedule's

    set_clock(1, 23, 0);
    ASSERT_TRUE(eventually([] { return enable_of(0, 0) == 1 && held(0, 0) == 0; })) << timer.output();
    EXPECT_TRUE(eventually([] { return hostapd("wlan0", "PING") == "PONG\n"; }));

    // Cleared inside a window: the held SSIDs come back.
    set_clock(1, 22, 30);
    ASSERT_TRUE(eventually([] { return held(0, 0) == 1; }));
    ASSERT_EQ(timer_call(AP_TIMER_CMD_CLEAR, NONE, NONE), 0);
    EXPECT_TRUE(eventually([] { return enable_of(0, 0) == 1 && held(0, 0) == 0; })) << timer.output();
    live::stop(timer);
    live::stop(wireless);
}

// A wpa_supplicant control socket of our own: the uplink associates when the
// test says so, which wpa_supplicant without a radio never does.
class scripted_supplicant {
public:
    explicit scripted_supplicant(const std::string &path)
    {
        mkdir("/tmp/radio", 0700);
        mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
        fd_ = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        unlink(path.c_str());
        bound_ = bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        thread_ = std::thread([this] { serve(); });
    }
    ~scripted_supplicant()
    {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    bool bound() const { return bound_; }
    void associate(const char *bssid) { bssid_ = bssid; }
    std::vector<std::string> commands()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }

private:
    void serve()
    {
        char buf[4096];
        while (!stop_) {
            sockaddr_un from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (n <= 0)
                continue;
            const std::string command(buf, static_cast<size_t>(n));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                commands_.push_back(command);
            }
            std::string reply = "OK\n";
            if (command == "PING")
                reply = "PONG\n";
            else if (command == "ADD_NETWORK")
                reply = "0\n";
            else if (command == "STATUS")
                reply = bssid_.load() ? "bssid=" + std::string(bssid_.load()) + "\nssid=upstream\nwpa_state=COMPLETED\n"
                                      : "wpa_state=SCANNING\naddress=02:00:00:00:02:00\n";
            sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr *>(&from), length);
        }
    }
    int fd_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<const char *> bssid_{nullptr};
    std::mutex mutex_;
    std::vector<std::string> commands_;
    std::thread thread_;
};

ass_wisp_conf upstream(const char *key)
{
    ass_wisp_conf conf{};
    std::strcpy(conf.ssid, "upstream");
    std::strcpy(conf.key, key);
    std::strcpy(conf.security, "wpa2psk");
    std::strcpy(conf.cipher, "aes");
    conf.channel = 1;
    std::strcpy(conf.bandwidth, "20");
    return conf;
}

TEST(WispService, TheNetworkGoesToWpaSupplicantAndTheFileNamesTheAssociation)
{
    write_settings("uplink WISP wlan2\nsupplicant_program none\n");
    scripted_supplicant peer("/tmp/radio/wpa_supplicant/wlan2");
    ASSERT_TRUE(peer.bound());
    live::Process wisp = start_service("wisp-service");
    ASSERT_TRUE(live::running(wisp)) << wisp.output();
    uint8_t bssid[6] = {};
    EXPECT_EQ(get_ass_wisp_bssid(bssid), -3); // no uplink yet

    const char *key = "upstream-secret-9";
    ass_wisp_conf conf = upstream(key);
    ASSERT_EQ(set_ass_wisp_conf(&conf), 0) << wisp.output();
    const std::vector<std::string> sent = peer.commands();
    const std::vector<std::string> expected = {
        "SET_NETWORK 0 ssid 757073747265616d", "SET_NETWORK 0 key_mgmt WPA-PSK", "SET_NETWORK 0 proto RSN",
        "SET_NETWORK 0 pairwise CCMP", std::string("SET_NETWORK 0 psk \"") + key + "\"", "SELECT_NETWORK 0"};
    for (const std::string &e : expected)
        EXPECT_NE(std::find(sent.begin(), sent.end(), e), sent.end()) << e;
    // Not associated yet: the file says WISP is on, and names no BSSID.
    EXPECT_EQ(get_ass_wisp_bssid(bssid), -4);
    peer.associate("02:00:00:00:03:00");
    ASSERT_TRUE(eventually([&] { return get_ass_wisp_bssid(bssid) == 0; })) << read_file(WISP_CONFIG_PATH);
    const uint8_t want[6] = {2, 0, 0, 0, 3, 0};
    EXPECT_EQ(std::memcmp(bssid, want, 6), 0);

    // The key went over the socket only.
    const std::string file = read_file(WISP_CONFIG_PATH);
    EXPECT_EQ(file.find(key), std::string::npos);
    EXPECT_EQ(wisp.output().find(key), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat("/app/radio/wisp", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A network the uplink cannot join is refused, and what it had stays.
    ass_wisp_conf wep = upstream("12345");
    std::strcpy(wep.security, "share");
    EXPECT_EQ(set_ass_wisp_conf(&wep), -2);
    ass_wisp_conf short_key = upstream("short");
    EXPECT_EQ(set_ass_wisp_conf(&short_key), -2);
    EXPECT_EQ(get_ass_wisp_bssid(bssid), 0);
    live::stop(wisp);
}

TEST(WispService, RealWpaSupplicantTakesTheCommands)
{
    if (!program_exists(SUPPLICANT))
        GTEST_SKIP() << SUPPLICANT << " is not installed (scripts/deps installs it)";
    // wpa_supplicant without a radio needs an interface: one end of a veth pair.
    ASSERT_EQ(run_native({"/sbin/ip", "link", "add", "up0", "type", "veth", "peer", "name", "up1"}), 0);
    write_settings(std::string("uplink WISP up0\nsupplicant_driver none\nsupplicant_program ") + SUPPLICANT + "\n");
    live::Process wisp = start_service("wisp-service");
    ASSERT_TRUE(live::running(wisp)) << wisp.output();
    ass_wisp_conf conf = upstream("upstream-secret-9");
    const uint8_t ap[6] = {2, 0, 0, 0, 3, 0};
    std::memcpy(conf.bssid, ap, 6);
    ASSERT_EQ(set_ass_wisp_conf(&conf), 0) << wisp.output();
    const std::string networks = ctrl("/tmp/radio/wpa_supplicant/up0", "LIST_NETWORKS");
    EXPECT_NE(networks.find("0\tupstream\t02:00:00:00:03:00\t[CURRENT]"), std::string::npos) << networks;
    EXPECT_EQ(ctrl("/tmp/radio/wpa_supplicant/up0", "GET_NETWORK 0 proto"), "RSN");
    EXPECT_EQ(ctrl("/tmp/radio/wpa_supplicant/up0", "GET_NETWORK 0 psk"), "*"); // it has a key, and keeps it
    uint8_t bssid[6];
    EXPECT_EQ(get_ass_wisp_bssid(bssid), -4); // no radio: never associated
    EXPECT_NE(read_file(WISP_CONFIG_PATH).find("wpa_state="), std::string::npos);
    live::stop(wisp);
    EXPECT_TRUE(live::children_of(getpid()).empty());
}

} // namespace
