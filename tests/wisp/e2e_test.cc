// The WISP uplink end to end in one sandbox: the `assist` tool hands an
// upstream network to the running wisp-sim and reads its BSSID back; WISP
// switched off and a refused security name; the key in no output and in no
// file that others may read.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "live.h"

namespace {

using live::Outcome;

// The key checks look for this text with a plain substring search in outputs and files, so it must
// stay distinctive; a common word would turn up in unrelated files and fail the test.
const std::string KEY = "wisp-e2e-Secret-7Yq2";
const char *const KEY_FILE = "/tmp/upstream.key";

Outcome assist(const std::vector<std::string> &args) { return live::run_built("tools/assist/assist", args); }
Outcome tavrin(const std::vector<std::string> &args) { return live::run_built("tools/tavrin/tavrin", args); }

// The function returns void because the ASSERT_ macros need that. A failed one leaves only this
// helper, and the caller carries on.
void write_private(const char *path, const std::string &content)
{
    // The mode counts only when open creates the file; truncating an existing one leaves its
    // permission bits as they were.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The checkout and its build, wherever they are (under /tmp too): they hold
// the test's own key text and are not the system's files.
bool in_checkout(const std::string &path)
{
    // The match is on the exact text of the path that readable_holders builds, so with /tmp/build
    // in a variable the entry /tmp/build is skipped, while /tmp/build/ with a trailing slash would
    // not match. Skipping the directory itself is enough, since the walk then never descends into
    // it.
    for (const char *var : {"ORVANE_SOURCE_DIR", "ORVANE_BUILD_DIR"}) {
        const char *dir = std::getenv(var);
        if (dir && *dir && path == dir)
            return true;
    }
    return false;
}

// Every regular file under `dir` that holds `secret` and that others than
// its owner may read.
void readable_holders(const std::string &dir, const std::string &secret, std::vector<std::string> *found)
{
    DIR *d = opendir(dir.c_str());
    // A directory that cannot be opened adds nothing to the result and does not fail the test.
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        // lstat reports a symbolic link as a link, neither directory nor regular file, so links
        // are not followed and a loop of them cannot trap the recursion.
        if (in_checkout(path) || lstat(path.c_str(), &st) != 0)
            continue;
        // The mask 077 covers the group and other bits: a 0600 file gives 0 and is not even read,
        // a 0640 file gives 040 and is searched for the secret.
        if (S_ISDIR(st.st_mode))
            readable_holders(path, secret, found);
        else if (S_ISREG(st.st_mode) && (st.st_mode & 077) && read_file(path).find(secret) != std::string::npos)
            found->push_back(path);
    }
    closedir(d);
}

// The key option and its path must remain the last two words, because the standard-input step cuts
// exactly two from the end. The BSSID mixes upper and lower case, and the tool is expected to
// print it in lower case.
std::vector<std::string> set_args(const std::string &security)
{
    return {"set-wisp", "--ssid", "upstream", "--bssid", "00:1A:2b:3c:4d:5e", "--security",
            security, "--cipher", "aes", "--channel", "36", "--bandwidth",
            "80", "--key-file", KEY_FILE};
}

class WispEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        write_private(KEY_FILE, KEY + "\n");
        service = live::start_wisp_service();
        ASSERT_TRUE(live::running(service)) << service.output();
    }
    // Stops whichever process the member holds by then; a test that restarts the service must
    // store the new process in the same member, or it would be left running.
    void TearDown() override { live::stop(service); }

    // Keeps a command's output for the key check at the end.
    Outcome kept(const Outcome &r)
    {
        // Only outputs passed through here reach the final search for the key, so a new command in
        // the long test should be wrapped in kept as well.
        outputs += r.out;
        return r;
    }

    live::Process service;
    std::string outputs;
};

// The steps build on each other's service state: set, off, on, refusal, restart, reset. Moving one
// changes the answers expected after it.
TEST_F(WispEndToEnd, SetReadBackSwitchOffRefuseAndNoKeyAnywhere)
{
    Outcome r = kept(assist(set_args("wpa2psk")));
    ASSERT_EQ(r.status, 0) << r.out;
    // The count is that of the key alone, 20 characters, although the file holds 21 bytes: the
    // newline at its end is not part of the key.
    EXPECT_EQ(r.out, "WISP uplink: ssid upstream, bssid 00:1a:2b:3c:4d:5e, security wpa2psk, cipher aes, channel 36, "
                     "bandwidth 80, key " +
                         std::to_string(KEY.size()) + " characters\nresult 0\n");

    r = kept(assist({"get-wisp-bssid"}));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "bssid              00:1a:2b:3c:4d:5e\n\nresult 0\n");
    r = kept(assist({"--json", "get-wisp-bssid"}));
    EXPECT_EQ(r.out, "{\"records\":[{\"bssid\":\"00:1a:2b:3c:4d:5e\"}],\"result\":0}\n");

    // The same network with the key on standard input.
    std::vector<std::string> from_stdin = set_args("wpa2psk");
    // Drops the last two of the 15 words, the key-file option and its path, before the other
    // option takes their place.
    from_stdin.resize(from_stdin.size() - 2);
    from_stdin.push_back("--key-stdin");
    r = kept(live::run_built_with_input("tools/assist/assist", from_stdin, KEY_FILE));
    EXPECT_EQ(r.status, 0) << r.out;

    r = kept(tavrin({"wisp", "off"}));
    ASSERT_EQ(r.status, 0) << r.out;
    r = kept(assist({"get-wisp-bssid"}));
    // Exit status 1 goes with an error result from the library, here -3; a command line the tool
    // itself rejects ends with 2.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, "result -3: WISP is not enabled\n");
    r = kept(assist({"--json", "get-wisp-bssid"}));
    EXPECT_EQ(r.out, "{\"result\":-3,\"error\":\"WISP is not enabled\"}\n");
    // Switching on again is enough to make the BSSID readable, with no new set-wisp: off keeps the
    // network.
    ASSERT_EQ(kept(tavrin({"wisp", "on"})).status, 0);
    EXPECT_EQ(kept(assist({"get-wisp-bssid"})).status, 0);

    // A name in capitals would travel as code 255: the tool refuses it
    // where it is typed, and the service keeps the network it has.
    r = kept(assist(set_args("WPA2PSK")));
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(r.out, "assist set-wisp: --security: 'WPA2PSK' is not one of open, share, wpa, wpa2, wpapsk, wpa2psk, "
                     "wpapskwpa2psk; see assist set-wisp --help\n");
    EXPECT_EQ(kept(assist({"get-wisp-bssid"})).status, 0);
    // The same arguments were accepted earlier, so the refusal can only come from this injected
    // failure. The tool shows -2, not the 5 given here.
    ASSERT_EQ(kept(tavrin({"wisp", "fail", "5"})).status, 0);
    EXPECT_TRUE(kept(assist(set_args("wpa2psk"))).has("result -2: the WISP service refused the settings"));

    // A restart finds the network again.
    live::stop(service);
    service = live::start_wisp_service();
    ASSERT_TRUE(live::running(service)) << service.output();
    EXPECT_EQ(kept(assist({"get-wisp-bssid"})).out, "bssid              00:1a:2b:3c:4d:5e\n\nresult 0\n");

    // After a reset the configuration file is gone, which reads as -2; switched off, the file is
    // still there and the answer is -3.
    ASSERT_EQ(kept(tavrin({"wisp", "reset"})).status, 0);
    EXPECT_EQ(kept(assist({"get-wisp-bssid"})).out,
              "result -2: the WISP configuration file cannot be read or is not a regular file "
              "(/app/app_config/igd_wisp/config)\n");

    outputs += service.output();
    EXPECT_EQ(outputs.find(KEY), std::string::npos) << "the key appeared in an output";
    std::vector<std::string> holders;
    readable_holders("/app", KEY, &holders);
    // KEY_FILE itself lies under /tmp with the key in it and is passed over only because of its
    // owner-only mode.
    readable_holders("/tmp", KEY, &holders);
    EXPECT_TRUE(holders.empty()) << "readable by others and holding the key: " << holders.size() << " file(s), first "
                                 << (holders.empty() ? "" : holders[0]);
}

TEST_F(WispEndToEnd, BadCommandLinesSayWhatIsWrong)
{
    // 65 characters is one more than the longest key accepted, 64.
    write_private("/tmp/long.key", std::string(65, 'k'));
    // Some rows also lack needed options. The 33-character SSID and the channel 6x must be
    // reported before the missing ones, so these rows fix the order of the tool's checks too.
    const struct {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{"set-wisp", "--bssid", "00:11:22:33:44:55"}, 2, "--ssid, --security, --cipher, --channel, --bandwidth are needed"},
        {{"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44", "--security", "open", "--cipher", "none", "--channel", "6", "--bandwidth", "20"}, 2, "is not a BSSID"},
        {{"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--key", KEY}, 2, "unknown option '--key' (its value is not shown"},
        {{"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", KEY}, 2, "unexpected word (its value is not shown"},
        {{"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--security", "wpa2psk", "--cipher", "aes", "--channel", "6", "--bandwidth", "20", "--key-file", "/tmp/none"}, 2, "cannot open the key file /tmp/none"},
        {{"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--security", "wpa2psk", "--cipher", "aes", "--channel", "6", "--bandwidth", "20", "--key-file", "/tmp/long.key"}, 2, "the key is longer than 64 characters"},
        {{"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--security", "wpa2psk", "--cipher", "aes", "--channel", "6", "--bandwidth", "20", "--key-stdin", "--key-file", KEY_FILE}, 2, "give the key once"},
        {{"set-wisp", "--ssid", std::string(33, 's'), "--bssid", "00:11:22:33:44:55"}, 2, "longer than 32 characters"},
        {{"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--channel", "6x"}, 2, "--channel: '6x' is not a number (0-165)"},
        {{"get-wisp-bssid", "extra"}, 2, "no arguments expected"},
    };
    for (const auto &c : cases) {
        const Outcome r = assist(c.args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(r.has(c.message)) << r.out;
        // Two rows put the key itself on the command line, once after an unknown option and once
        // as a stray word; the message must name the problem without repeating the value.
        EXPECT_FALSE(r.has(KEY)) << "the key appeared in a message";
    }
    const Outcome r = tavrin({"wisp", "sideways"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.has("expected show, on, off, reset or fail")) << r.out;
}

} // namespace
