// The simulated WISP service in-process: what it takes and refuses, its
// files and their modes, a restart, and its controls.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "assist.h"
#include "services/ipc_args.h"
#include "tavrin_fake.h"
#include "sim/wisp_model.h"

namespace {

using tavrin_sim::wisp_model;

const char *const STATE = "/app/sim/wisp/state";
// Must be a text that can be searched for: one test expects to find it in the state file.
const char *const KEY = "Tr0ub4dor&3-wisp";

std::string read_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The permission bits of a file; -1 when it is missing.
int mode_of(const char *path)
{
    struct stat st {};
    return stat(path, &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Both arguments are copied with strcpy, so they must fit their fields including the terminating
// zero. The security name is passed on unchecked, which lets a test send one that the service
// refuses.
ass_wisp_conf conf_for(const char *ssid, const char *security = "wpa2psk")
{
    ass_wisp_conf c;
    std::memset(&c, 0, sizeof c);
    std::strcpy(c.ssid, ssid);
    const uint8_t bssid[6] = {0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    std::memcpy(c.bssid, bssid, 6);
    std::strcpy(c.key, KEY);
    std::strcpy(c.security, security);
    std::strcpy(c.cipher, "aes");
    c.channel = 11;
    // The model turns this text into the number 40, which both its radio record and the
    // configuration file show.
    std::strcpy(c.bandwidth, "20/40");
    return c;
}

// Folds both outcomes into one string, the address in lower case or the error number such as "-2",
// so that a test needs a single comparison.
std::string bssid_read()
{
    uint8_t b[6] = {};
    const int r = get_ass_wisp_bssid(b);
    if (r != 0)
        return std::to_string(r);
    // Six pairs of digits and five colons make 17 characters, plus the terminating zero.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

class WispService : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        // A model loads this file when it is constructed, so one left by an earlier test would
        // make the next model start out configured. Tests therefore create their models in the
        // body, after this has run.
        std::remove(STATE);
        std::remove(WISP_CONFIG_PATH);
    }
};

TEST_F(WispService, TakesTheNetworkAndWritesOwnerOnlyFilesWithoutTheKey)
{
    wisp_model model;
    // From here on set_ass_wisp_conf reaches this model; without the route the library calls below
    // would not arrive at it.
    tavrin_sim::route_in_process(model);
    EXPECT_EQ(bssid_read(), "-2") << "no configuration file before the first network";

    ass_wisp_conf conf = conf_for("home");
    ASSERT_EQ(set_ass_wisp_conf(&conf), 0);
    EXPECT_TRUE(model.configured());
    EXPECT_TRUE(model.enabled());
    EXPECT_STREQ(model.ssid().ssid, "home");
    EXPECT_EQ(model.radio().channel, 11);
    EXPECT_EQ(model.radio().bandwidth, 40);
    EXPECT_EQ(bssid_read(), "02:1a:2b:3c:4d:5e");

    const std::string config = read_file(WISP_CONFIG_PATH);
    // The SSID is written as hex, 68 6f 6d 65 for "home"; wpa2psk appears as 7 and aes as 3.
    // Comparing the whole text also proves that the key is not in this file.
    EXPECT_EQ(config, "enable=1;;\nssid_hex=686f6d65;;bssid=02:1a:2b:3c:4d:5e;;channel=11;;bandwidth=40;;"
                      "security=7;;cipher=3;;\n");
    EXPECT_EQ(mode_of(WISP_CONFIG_PATH), 0600);
    EXPECT_EQ(mode_of(STATE), 0600);
    EXPECT_NE(read_file(STATE).find(KEY), std::string::npos) << "the key is kept in the state file";
    EXPECT_EQ(mode_of("/app/app_config/igd_wisp/config.new"), -1) << "no temporary file is left";
}

TEST_F(WispService, AnSsidCannotAddOrHideAnItem)
{
    wisp_model model;
    tavrin_sim::route_in_process(model);
    // The name carries the file's own separators, a second bssid item and a newline. Written raw,
    // it could give the reader the wrong address; as hex digits it holds no separator.
    ass_wisp_conf conf = conf_for("x;;bssid=de:ad:be:ef:00:01;;\n");
    ASSERT_EQ(set_ass_wisp_conf(&conf), 0);
    EXPECT_EQ(bssid_read(), "02:1a:2b:3c:4d:5e");
}

TEST_F(WispService, JudgesKindsLengthsAndCodes)
{
    wisp_model model;
    wisp_ssid_rec ssid{};
    wisp_radio_rec radio{};
    struct bad {
        const char *name;
        uint32_t ssid_kind, ssid_length, radio_length;
        int32_t size;
        uint8_t security, cipher;
        int result;
    };
    // The first row is the accepted pattern, with 202 and 64 bytes as the record lengths. A wrong
    // kind, length or size gives BAD_ARGUMENT, while well-formed records with an unaccepted code
    // give REFUSED. The size inside the radio record is judged apart from the length of its
    // buffer, as the row with 63 shows.
    const bad cases[] = {
        {"good", IPC_KIND_BUFFER, 202, 64, 64, 7, 3, 0},
        {"ssid record by value", IPC_KIND_INT, 4, 64, 64, 7, 3, wisp_model::BAD_ARGUMENT},
        {"ssid record of 201 bytes", IPC_KIND_BUFFER, 201, 64, 64, 7, 3, wisp_model::BAD_ARGUMENT},
        {"radio record of 65 bytes", IPC_KIND_BUFFER, 202, 65, 64, 7, 3, wisp_model::BAD_ARGUMENT},
        {"size 63", IPC_KIND_BUFFER, 202, 64, 63, 7, 3, wisp_model::BAD_ARGUMENT},
        {"security 2", IPC_KIND_BUFFER, 202, 64, 64, 2, 3, wisp_model::REFUSED},
        {"security 5", IPC_KIND_BUFFER, 202, 64, 64, 5, 3, wisp_model::REFUSED},
        {"security 9", IPC_KIND_BUFFER, 202, 64, 64, 9, 3, wisp_model::REFUSED},
        {"security 255", IPC_KIND_BUFFER, 202, 64, 64, 255, 3, wisp_model::REFUSED},
        {"cipher 5", IPC_KIND_BUFFER, 202, 64, 64, 7, 5, wisp_model::REFUSED},
        {"cipher 255", IPC_KIND_BUFFER, 202, 64, 64, 0, 255, wisp_model::REFUSED},
        {"open and none", IPC_KIND_BUFFER, 202, 64, 64, 0, 0, 0},
    };
    for (const bad &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the network accepted in the first row would still be configured in the
        // next, and the check of configured() would fail there.
        model.reset();
        radio.size = c.size;
        radio.security = c.security;
        radio.cipher = c.cipher;
        // A row of integer kind sends a plain 0 in place of the record, so its length column is
        // not used.
        ipc_arg args[3] = {c.ssid_kind == IPC_KIND_INT ? ipc_int_arg(0) : ipc_buffer_arg(&ssid, c.ssid_length),
                           ipc_buffer_arg(&radio, c.radio_length), ipc_int_arg(0)};
        EXPECT_EQ(model.handle(WISP_CMD_SET, args), c.result);
        EXPECT_EQ(model.configured(), c.result == 0);
    }
    // Through libassist: a name in capitals travels as 255 and is refused.
    tavrin_sim::route_in_process(model);
    // The last row of the table was accepted and left the model configured, which would spoil the
    // check after the refusal.
    model.reset();
    ass_wisp_conf conf = conf_for("home", "WPA2PSK");
    EXPECT_EQ(set_ass_wisp_conf(&conf), -2);
    EXPECT_FALSE(model.configured());
    ipc_arg none[3] = {ipc_int_arg(0), ipc_int_arg(0), ipc_int_arg(0)};
    EXPECT_NE(model.handle(8, none), 0) << "an unknown command";
}

TEST_F(WispService, KeepsTheNetworkAcrossARestart)
{
    {
        wisp_model model;
        tavrin_sim::route_in_process(model);
        ass_wisp_conf conf = conf_for("home");
        ASSERT_EQ(set_ass_wisp_conf(&conf), 0);
        // Done while the first model still exists, since the fake was routed to it and the block's
        // end destroys it.
        tavrin_fake::reset();
    }
    // Leaves the state file as the only source, so a configuration file seen later must have been
    // written by the second model.
    std::remove(WISP_CONFIG_PATH);
    wisp_model again;
    EXPECT_TRUE(again.configured());
    EXPECT_EQ(std::memcmp(again.ssid().key, KEY, std::strlen(KEY)), 0);
    // No route is set for the second model: the BSSID is read from the configuration file and not
    // asked of the service.
    EXPECT_EQ(bssid_read(), "02:1a:2b:3c:4d:5e") << "the configuration file is written again at start";
    EXPECT_EQ(mode_of(WISP_CONFIG_PATH), 0600);
}

TEST_F(WispService, Controls)
{
    wisp_model model;
    tavrin_sim::route_in_process(model);
    ass_wisp_conf conf = conf_for("home");
    ASSERT_EQ(set_ass_wisp_conf(&conf), 0);

    ipc_arg off[3] = {ipc_int_arg(0), ipc_int_arg(0), ipc_int_arg(0)};
    ASSERT_EQ(model.handle(wisp_model::CTL_ENABLE, off), 0);
    // Switched off gives -3 and not -2, because the file still exists and says enable=0.
    EXPECT_EQ(bssid_read(), "-3");
    EXPECT_NE(read_file(WISP_CONFIG_PATH).find("enable=0;;"), std::string::npos);
    ipc_arg on[3] = {ipc_int_arg(1), ipc_int_arg(0), ipc_int_arg(0)};
    ASSERT_EQ(model.handle(wisp_model::CTL_ENABLE, on), 0);
    EXPECT_EQ(bssid_read(), "02:1a:2b:3c:4d:5e");
    // The switch takes 0 or 1; 2 must be refused.
    ipc_arg neither[3] = {ipc_int_arg(2), ipc_int_arg(0), ipc_int_arg(0)};
    EXPECT_NE(model.handle(wisp_model::CTL_ENABLE, neither), 0);

    ipc_arg fail[3] = {ipc_int_arg(WISP_CMD_SET), ipc_int_arg(7), ipc_int_arg(1)};
    ASSERT_EQ(model.handle(wisp_model::CTL_FAIL, fail), 0);
    ass_wisp_conf other = conf_for("elsewhere");
    // Changing the last byte from 5e to 99 lets the later read tell which of the two networks is
    // in force.
    other.bssid[5] = 0x99;
    EXPECT_EQ(set_ass_wisp_conf(&other), -2);
    EXPECT_STREQ(model.ssid().ssid, "home") << "a failed request changes nothing";
    EXPECT_EQ(set_ass_wisp_conf(&other), 0) << "the failure was for one request";
    EXPECT_EQ(bssid_read(), "02:1a:2b:3c:4d:99");

    // The array is reused only for its zero arguments. Reset removes the state file too, and
    // reading is back at -2, as before the first network.
    ASSERT_EQ(model.handle(wisp_model::CTL_RESET, off), 0);
    EXPECT_FALSE(model.configured());
    EXPECT_EQ(mode_of(STATE), -1);
    EXPECT_EQ(bssid_read(), "-2");
}

} // namespace
