// The calls kept in files: the device texts, the accounts (owner-only,
// whole entries), the quick-setup mark, the assistant mode and the DHCP
// server's record (its configuration file rewritten in place, its switch
// through the configured control program); and the calls that have no
// stock-Linux counterpart yet.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "linux_fixture.h"
#include "tavrin_device.h"
#include "tavrin_dhcp.h"
#include "tavrin_login.h"
#include "tavrin_mode.h"
#include "tavrin_setup.h"
#include "tavrin_wireless.h"
#include "udhcpd_conf.h"

using linux_test::read_text;
using linux_test::write_text;

namespace {

uint32_t ip_of(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

class StateFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = dir_.file("state");
        mkdir(state_.c_str(), 0755);
        write_text(dir_.file("udhcpd.conf"), "# pool\nstart  192.168.1.100 # first\ninterface br-lan\nend 192.168.1.200\nopt dns 192.168.1.1\n");
        write_text(dir_.file("control"), "#!/bin/sh\necho \"$1\" >> " + dir_.file("control.log") + "\n");
        chmod(dir_.file("control").c_str(), 0755);
        linux_test::use_config(dir_, "state_dir " + state_ + "\ndhcp_conf " + dir_.file("udhcpd.conf") +
                                         "\ndhcp_control " + dir_.file("control") + "\n");
    }
    static login_entry account(const char *user, const char *password)
    {
        login_entry e{};
        std::memset(e.reserved_0, 0x11, sizeof e.reserved_0);
        std::strcpy(e.username, user);
        std::strcpy(e.passwd, password);
        return e;
    }
    linux_test::scratch_dir dir_;
    std::string state_;
};

TEST_F(StateFiles, DeviceTexts)
{
    char buffer[DEVICE_TEXT_SIZE] = {};
    EXPECT_LT(get_device_version(buffer, sizeof buffer), 0); // no file yet
    write_text(state_ + "/version", "V2.3.1-B7  \nsecond line\n");
    write_text(state_ + "/model", "RT1");
    ASSERT_EQ(get_device_version(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "V2.3.1-B7");
    ASSERT_EQ(get_update_model(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "RT1");
    char small[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(get_device_version(small, sizeof small), 0);
    EXPECT_STREQ(small, "V2.");
    EXPECT_EQ(get_device_version(nullptr, 10), -1);
    EXPECT_EQ(get_device_version(buffer, 0), -1);
}

TEST_F(StateFiles, AccountsAreReadWholeAndStoredOwnerOnly)
{
    alignas(login_entry) char area[LOGIN_AREA_SIZE] = {};
    EXPECT_EQ(get_login_config(area), 0); // no accounts file: none
    const login_entry admin = account("admin", "old secret"), guest = account("guest", "g");
    std::string file(reinterpret_cast<const char *>(&admin), sizeof admin);
    file.append(reinterpret_cast<const char *>(&guest), sizeof guest);
    write_text(state_ + "/login", file);
    ASSERT_EQ(get_login_config(area), 2);
    EXPECT_EQ(std::memcmp(area, file.data(), file.size()), 0);

    const login_entry changed = account("admin", "new secret");
    ASSERT_EQ(mod_login_config(&changed), 0);
    struct stat st;
    ASSERT_EQ(stat((state_ + "/login").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::memset(area, 0, sizeof area);
    ASSERT_EQ(get_login_config(area), 2);
    EXPECT_EQ(std::memcmp(area, &changed, sizeof changed), 0);
    EXPECT_EQ(std::memcmp(area + sizeof(login_entry), &guest, sizeof guest), 0);

    const login_entry nobody = account("nobody", "x");
    EXPECT_EQ(mod_login_config(&nobody), -1);
    login_entry open_ended = account("admin", "x");
    std::memset(open_ended.passwd, 'p', sizeof open_ended.passwd);
    EXPECT_EQ(mod_login_config(&open_ended), -1);
    EXPECT_EQ(mod_login_config(nullptr), -1);

    write_text(state_ + "/login", file + "x"); // not whole entries
    EXPECT_EQ(get_login_config(area), -1);
    login_entry bad = admin;
    std::memset(bad.username, 'u', sizeof bad.username);
    write_text(state_ + "/login", std::string(reinterpret_cast<const char *>(&bad), sizeof bad));
    EXPECT_EQ(get_login_config(area), -1);
    EXPECT_EQ(mod_login_config(&changed), -1);
}

TEST_F(StateFiles, QuickSetupMarkAndMode)
{
    EXPECT_NE(zel_have_fast_config(), 0);
    ASSERT_EQ(zel_set_fast_config_done(), 0);
    EXPECT_EQ(zel_have_fast_config(), 0);
    ASSERT_EQ(zel_set_ass_mode(ASS_MODE_ASSISTANT), 0);
    EXPECT_EQ(read_text(state_ + "/mode"), "1\n");
    ASSERT_EQ(zel_set_ass_mode(ASS_MODE_NORMAL), 0);
    EXPECT_EQ(read_text(state_ + "/mode"), "0\n");
    EXPECT_EQ(zel_set_ass_mode(2), -1);
    EXPECT_EQ(read_text(state_ + "/mode"), "0\n");
}

TEST_F(StateFiles, DhcpRecordReadRewrittenAndSwitched)
{
    dhcp_server_cfg cfg{};
    ASSERT_EQ(get_dhcp_config(&cfg), 0);
    EXPECT_EQ(cfg.enable, 1u);
    EXPECT_EQ(cfg.reserved[0], ip_of("192.168.1.100"));
    EXPECT_EQ(cfg.reserved[1], ip_of("192.168.1.200"));

    // Written back as read: nothing switched, the file the same lines.
    ASSERT_EQ(set_dhcp_config(&cfg), 0);
    EXPECT_FALSE(linux_test::exists(dir_.file("control.log")));

    cfg.reserved[0] = ip_of("192.168.1.50");
    cfg.enable = 0;
    ASSERT_EQ(set_dhcp_config(&cfg), 0);
    EXPECT_EQ(read_text(dir_.file("udhcpd.conf")),
              "# pool\nstart 192.168.1.50\ninterface br-lan\nend 192.168.1.200\nopt dns 192.168.1.1\n");
    EXPECT_EQ(read_text(dir_.file("control.log")), "stop\n");
    dhcp_server_cfg back{};
    ASSERT_EQ(get_dhcp_config(&back), 0);
    EXPECT_EQ(back.enable, 0u);
    EXPECT_EQ(back.reserved[0], ip_of("192.168.1.50"));

    // A control program that fails: the switch keeps its value.
    linux_test::use_config(dir_, "state_dir " + state_ + "\ndhcp_conf " + dir_.file("udhcpd.conf") +
                                     "\ndhcp_control /bin/false\n");
    cfg.enable = 1;
    EXPECT_LT(set_dhcp_config(&cfg), 0);
    ASSERT_EQ(get_dhcp_config(&back), 0);
    EXPECT_EQ(back.enable, 0u);
    EXPECT_EQ(get_dhcp_config(nullptr), -1);
    EXPECT_EQ(set_dhcp_config(nullptr), -1);
}

TEST(UdhcpdConf, PoolLinesRewrittenInPlaceOrAdded)
{
    struct Case {
        const char *in;
        const char *out; // null: refused
    };
    const Case cases[] = {
        {"start 10.0.0.1\nend 10.0.0.9\n", "start 192.168.1.2\nend 192.168.1.9\n"},
        {"interface br-lan", "interface br-lan\nstart 192.168.1.2\nend 192.168.1.9\n"},
        {"", "start 192.168.1.2\nend 192.168.1.9\n"},
        {"\tstart\t10.0.0.1\nstart 10.0.0.2\nend 10.0.0.9\r\n", "start 192.168.1.2\nend 192.168.1.9\n"},
        {"#start 10.0.0.1\nstarts 1\n", "#start 10.0.0.1\nstarts 1\nstart 192.168.1.2\nend 192.168.1.9\n"},
        {"start 10.0.0.300\n", nullptr},
        {"end\n", nullptr},
    };
    const tavrin_linux::dhcp_pool pool{ip_of("192.168.1.2"), ip_of("192.168.1.9")};
    for (const Case &k : cases) {
        char out[256];
        const int n = tavrin_linux::udhcpd_conf_rewrite(k.in, std::strlen(k.in), pool, out, sizeof out);
        if (!k.out) {
            EXPECT_EQ(n, -1) << k.in;
            tavrin_linux::dhcp_pool read;
            EXPECT_EQ(tavrin_linux::udhcpd_conf_pool(k.in, std::strlen(k.in), &read), -1) << k.in;
            continue;
        }
        ASSERT_GE(n, 0) << k.in;
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), k.out) << k.in;
        tavrin_linux::dhcp_pool read;
        ASSERT_EQ(tavrin_linux::udhcpd_conf_pool(out, static_cast<size_t>(n), &read), 0);
        EXPECT_EQ(read.start, pool.start);
        EXPECT_EQ(read.end, pool.end);
    }
}

// The Wi-Fi calls are clients of the wireless service: with none listening
// at its socket each fails as its header says and leaves the caller's
// record as it was.
TEST(WithoutTheWirelessService, TheWifiCallsFailAsTheirHeadersSay)
{
    wl_ssid_cfg cfg{};
    cfg.size = WL_SSID_CFG_SIZE;
    std::strcpy(cfg.ssid, "mine");
    const wl_ssid_cfg before = cfg;
    EXPECT_LT(wl_get_ssid(0, 0, &cfg), 0);
    EXPECT_EQ(std::memcmp(&cfg, &before, sizeof cfg), 0);
    EXPECT_NE(wl_set_ssid(0, 1, &cfg), 0);
    uint8_t list[WL_MAC_LIST_BYTES] = {};
    EXPECT_LT(wireless_mac_filter_dump(0, 0, WL_MAC_KIND_BLACK, 32, list), 0);
    EXPECT_NE(wireless_mac_filter_set(WL_MAC_OP_ADD, 0, 0, WL_MAC_KIND_BLACK, list), 0);
}

} // namespace
