// The configuration file: defaults, every key, and the lines it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "linux_config.h"
#include "linux_fixture.h"
#include "tavrin_wan.h"

using tavrin_linux::config_error;
using tavrin_linux::linux_config;

namespace {

// Passes the text by length, so a NUL inside it reaches the parser; the last refusal below depends
// on that. The result is 0 when the text is accepted and -1 when a line is refused, with e then
// holding the line's number and the reason.
int parse(const std::string &text, linux_config *c, config_error *e)
{
    return tavrin_linux::config_parse(text.data(), text.size(), c, e);
}

TEST(LinuxConfig, EmptyTextIsTheDefaults)
{
    linux_config c, d;
    config_error e;
    ASSERT_EQ(parse("", &c, &e), 0);
    tavrin_linux::config_defaults(&d);
    // Compares the structs byte for byte, padding included. Neither is initialised here, so this
    // holds only while config_parse and config_defaults leave the same value in each byte, even in
    // the fields the checks below do not name.
    EXPECT_EQ(std::memcmp(&c, &d, sizeof c), 0);
    EXPECT_STREQ(c.led_dir, "/sys/class/leds");
    EXPECT_STREQ(c.lan_bridge, "br-lan");
    EXPECT_EQ(c.led_all_count, 0u);
    ASSERT_EQ(c.webadmin_port_count, 1u);
    EXPECT_EQ(c.webadmin_ports[0], 80);
    EXPECT_EQ(c.wan_mode, WAN_MODE_WIRED);
    EXPECT_STREQ(c.dhcp_control, "");
}

// The example in docs/ is a file the parser takes, and it says what it says.
TEST(LinuxConfig, DocumentedExampleParses)
{
    // The test runner has to set ORVANE_SOURCE_DIR to the top of the source tree; without it the
    // test fails rather than skips.
    const char *source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string text = linux_test::read_text(std::string(source) + "/docs/linux.conf.example");
    ASSERT_FALSE(text.empty());
    linux_config c;
    config_error e;
    ASSERT_EQ(parse(text, &c, &e), 0) << "line " << e.line << ": " << e.text;
    EXPECT_STREQ(c.led_port[0], "green:lan1");
    EXPECT_STREQ(c.led_port[4], "green:wan");
    ASSERT_EQ(c.uplink_count, 2u);
    EXPECT_STREQ(c.uplinks[0].ui_name, "WAN1");
    EXPECT_STREQ(c.uplinks[0].ifname, "eth0.2");
    ASSERT_EQ(c.interface_count, 2u);
    EXPECT_EQ(c.interfaces[1].number, 2);
    ASSERT_EQ(c.webadmin_port_count, 2u);
    EXPECT_EQ(c.webadmin_ports[1], 443);
    EXPECT_STREQ(c.dhcp_control, "/etc/init.d/udhcpd");
    EXPECT_STREQ(c.radio.country, "DE");
    EXPECT_STREQ(c.radio.uplink_iface, "wlan0-sta");
}

TEST(LinuxConfig, RepeatedKeysReplaceTheDefaultLists)
{
    linux_config c;
    config_error e;
    // The refused line is the seventh: four settings, an indented comment and a line holding a
    // single tab come before it. The last two set nothing but are still counted, so e.line matches
    // what an editor shows.
    ASSERT_EQ(parse("uplink WISP apcli0\ninterface 3 eth1\nled_port 2\nled_all a b\r\n"
                    "  # a comment\n\t\nlease_format_is_not_a_key_below\n",
                    &c, &e),
              -1);
    EXPECT_EQ(e.line, 7u);
    EXPECT_NE(std::string(e.text).find("unknown key"), std::string::npos);

    // The same settings without the unknown key. The last line has no newline at its end and the
    // text is still accepted.
    ASSERT_EQ(parse("uplink WISP apcli0\ninterface 3 eth1\nled_port 2\nled_all a b\r\ndhcp_lease_format dnsmasq\n"
                    "wan_mode wisp\ndhcp_control none",
                    &c, &e),
              0)
        << e.text;
    // One uplink line gives a count of 1: the lines in the file make up the whole list and are not
    // appended to the default one. The interfaces behave alike.
    ASSERT_EQ(c.uplink_count, 1u);
    EXPECT_STREQ(c.uplinks[0].ui_name, "WISP");
    ASSERT_EQ(c.interface_count, 1u);
    // The number is the one written on the line, not the position: interface 3 sits at index 0.
    EXPECT_EQ(c.interfaces[0].number, 3);
    // A led_port line without a name clears that LED alone; port 1, not mentioned in the text,
    // keeps its default.
    EXPECT_STREQ(c.led_port[2], "");
    EXPECT_STREQ(c.led_port[1], "lan2");
    ASSERT_EQ(c.led_all_count, 2u);
    // The line ended in \r\n, so this also shows that the carriage return does not become part of
    // the last name.
    EXPECT_STREQ(c.led_all[1], "b");
    EXPECT_EQ(c.lease_format, tavrin_linux::LEASE_DNSMASQ);
    EXPECT_EQ(c.wan_mode, WAN_MODE_WISP);
}

// The radio services' section: their defaults, "none" where a field may be
// empty, and the WISP station as the interface of the uplink named WISP.
TEST(LinuxConfig, RadioSection)
{
    linux_config c;
    config_error e;
    ASSERT_EQ(parse("", &c, &e), 0);
    EXPECT_STREQ(c.radio.band_iface[0], "wlan0");
    EXPECT_STREQ(c.radio.band_iface[1], "wlan1");
    EXPECT_STREQ(c.radio.wireless_socket, "/tmp/wireless_ipc");
    EXPECT_STREQ(c.radio.hostapd_program, "/usr/sbin/hostapd");
    EXPECT_STREQ(c.radio.country, "");
    EXPECT_STREQ(c.radio.uplink_iface, "wlan-sta");

    // The WISP uplink comes second on purpose: the station's interface is found by the uplink's
    // name, not by its place in the list.
    ASSERT_EQ(parse("band1_iface none\ncountry DE\nhostapd_driver none\nradio_state_dir /app/r\n"
                    "supplicant_program none\nuplink WAN1 eth0\nuplink WISP apcli0\n",
                    &c, &e),
              0)
        << e.text;
    EXPECT_STREQ(c.radio.band_iface[1], "");
    EXPECT_STREQ(c.radio.country, "DE");
    EXPECT_STREQ(c.radio.hostapd_driver, "none"); // a driver's name, not "empty"
    EXPECT_STREQ(c.radio.state_dir, "/app/r");
    EXPECT_STREQ(c.radio.supplicant_program, "");
    EXPECT_STREQ(c.radio.uplink_iface, "apcli0");

    // c still holds apcli0 from the parse before. An empty result shows that a parse starts afresh
    // and that the default wlan-sta does not survive an uplink list without WISP.
    ASSERT_EQ(parse("uplink WAN1 eth0\n", &c, &e), 0);
    EXPECT_STREQ(c.radio.uplink_iface, "") << "no uplink named WISP: no station";
}

TEST(LinuxConfig, RefusedLinesSayWhyAndLeaveTheDefaults)
{
    // The line is counted from 1, and why is only a part of the message, so the wording around it
    // can change without breaking the test.
    struct Case {
        const char *text;
        uint32_t line;
        const char *why;
    };
    // Both long strings are named variables because the table keeps only their c_str() pointers,
    // which must stay valid until the loop is done. The path is 201 characters long.
    const std::string long_path = "led_dir /" + std::string(200, 'a');
    // A comment of 602 characters: the length limit applies before it matters that the line would
    // be ignored.
    const std::string long_line = "# " + std::string(600, 'x');
    // Values sit just past a limit where there is one: LED 5 after 0 to 4, 17 names for led_all's
    // 16, port 65536. For a key given twice, the reported line is the second one, not the first.
    const Case cases[] = {
        {"colour red", 1, "unknown key"},
        {"led_dir relative/path", 1, "absolute path"},
        {long_path.c_str(), 1, "path too long"},
        {"led_dir /a /b", 1, "one path"},
        {"led_dir /a\nled_dir /b", 2, "twice"},
        {"led_port 5 x", 1, "LED number"},
        {"led_port 1 a\nled_port 1 b", 2, "twice"},
        {"led_port 1 ../../etc", 1, "valid name"},
        {"led_all a b c d e f g h i j k l m n o p q", 1, "at most 16"},
        {"lan_bridge br-lan-is-far-too-long", 1, "valid name"},
        {"uplink WAN1", 1, "name and an interface"},
        {"uplink WAN1 a\nuplink WAN1 b", 2, "twice"},
        {"interface 0 eth0", 1, "number 1-255"},
        {"interface 1 a\ninterface 1 b", 2, "twice"},
        {"webadmin_port 0", 1, "1-65535"},
        {"webadmin_port 65536", 1, "1-65535"},
        {"webadmin_port 80 x", 1, "1-65535"},
        {"webadmin_port", 1, "1 to 8"},
        {"wan_mode cable", 1, "one of two"},
        {"dhcp_lease_format isc", 1, "one of two"},
        {long_line.c_str(), 1, "longer than"},
        {"band0_iface wlan 0", 1, "one value"}, // a blank would split hostapd's command line
        {"band0_iface a/b", 1, "valid name"},
        {"country USA", 1, "two capitals"},
        {"country none\ncountry US", 2, "twice"},
        {"hostapd_program /x\"y", 1, "quote"},
        {"hostapd_ctrl_dir /a=b", 1, "quote, '='"},
        {"radio_run_dir tmp/radio", 1, "absolute path"},
        {"wireless_socket none", 1, "absolute path"}, // not a field that may be empty
    };
    for (const Case &k : cases) {
        linux_config c, d;
        config_error e;
        EXPECT_EQ(parse(k.text, &c, &e), -1) << k.text;
        EXPECT_EQ(e.line, k.line) << k.text;
        EXPECT_NE(std::string(e.text).find(k.why), std::string::npos) << k.text << " -> " << e.text;
        tavrin_linux::config_defaults(&d);
        EXPECT_EQ(std::memcmp(&c, &d, sizeof c), 0) << k.text;
    }
    linux_config c;
    config_error e;
    // The length 19 is given by hand: 17 characters of setting, the NUL and the x. Built from the
    // literal alone, the string would end at the NUL and the parser would never see it.
    EXPECT_EQ(parse(std::string("nft /usr/sbin/nft\0x", 19), &c, &e), -1);
    EXPECT_NE(std::string(e.text).find("NUL"), std::string::npos);
}

// The file is read once; a refused file makes config() null (the calls then
// fail) rather than silently running on the defaults.
TEST(LinuxConfig, LoadedOnceAndARefusedFileIsNoConfiguration)
{
    linux_test::scratch_dir dir;
    linux_test::use_config(dir, "lan_bridge br0\n");
    const linux_config *c = tavrin_linux::config();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->lan_bridge, "br0");
    // Written straight to the file, without use_config, so nothing tells the library that the text
    // has changed; br0 must still be the answer.
    linux_test::write_text(dir.file("linux.conf"), "lan_bridge br1\n");
    EXPECT_STREQ(tavrin_linux::config()->lan_bridge, "br0");

    linux_test::use_config(dir, "no_such_key 1\n");
    EXPECT_EQ(tavrin_linux::config(), nullptr);

    // A missing file is not a refused one: here config() gives the defaults, where the file with
    // an unknown key gave null.
    tavrin_linux::config_use_path(dir.file("missing.conf").c_str());
    ASSERT_NE(tavrin_linux::config(), nullptr);
    EXPECT_STREQ(tavrin_linux::config()->lan_bridge, "br-lan");
}

} // namespace
