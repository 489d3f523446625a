// The account, mode, apply, device and watch commands as a person uses them,
// against wireless-sim and device-sim processes of this test's sandbox; and
// a distinctive password that goes in and out through every path and shows
// up in no output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "account_fixture.h"
#include "live.h"

namespace {

using account_fixture::SECRET;
using live::Outcome;

// `input` on the program's standard input, through an owner-only file that
// is removed afterwards.
Outcome run_with_input(const std::string &program, const std::vector<std::string> &args, const std::string &input)
{
    // The path is fixed, so two runs with input must not overlap within one sandbox. The tests
    // call this one after another.
    const std::string path = "/tmp/account-input";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A short write counts as a failure too. The program is then not started, and the caller gets
    // a default-constructed Outcome instead of a result from truncated input.
    const bool written = fd >= 0 && write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    if (fd >= 0)
        close(fd);
    Outcome r;
    if (written)
        r = live::run_built_with_input(program, args, path);
    // Removal does not depend on the write having worked, so a partly written password does not
    // stay on disk either.
    unlink(path.c_str());
    return r;
}

Outcome assist(const std::vector<std::string> &args) { return live::run_built("tools/assist/assist", args); }
Outcome assist_in(const std::vector<std::string> &args, const std::string &input)
{
    return run_with_input("tools/assist/assist", args, input);
}
Outcome tavrin(const std::vector<std::string> &args) { return live::run_built("tools/tavrin/tavrin", args); }
Outcome tavrin_in(const std::vector<std::string> &args, const std::string &input)
{
    return run_with_input("tools/tavrin/tavrin", args, input);
}

// Every test gets its own two simulator processes. The reset runs last in SetUp, after both have
// reported that they listen, so each test begins from the default system state and no command is
// sent to a simulator that is still starting.
class AccountCommands : public testing::Test {
protected:
    void SetUp() override
    {
        wireless = live::start({live::built("tools/wireless-sim/wireless-sim")});
        devices = live::start({live::built("tools/device-sim/device-sim")});
        ASSERT_TRUE(wireless.wait_output("listening", 30000)) << wireless.output();
        ASSERT_TRUE(devices.wait_output("listening", 30000)) << devices.output();
        ASSERT_EQ(tavrin({"system", "reset"}).status, 0);
    }
    // gtest runs this even when an ASSERT in SetUp failed, so a simulator that did start is still
    // stopped.
    void TearDown() override
    {
        live::stop(devices);
        live::stop(wireless);
    }
    // Whether `out` holds the secret; the failure message never shows it.
    static bool leaks(const Outcome &r) { return r.out.find(SECRET) != std::string::npos; }

    live::Process wireless, devices;
};

TEST_F(AccountCommands, ThePasswordIsSetAndCheckedAndShownNowhere)
{
    // The newline ends the input line and is not part of the password: the check below must report
    // the length of SECRET alone, 21, not 22.
    const std::string line = std::string(SECRET) + "\n";
    // Outcomes are gathered here and searched for the secret together at the end, so a new command
    // that handles the password should be added to this list as well.
    std::vector<Outcome> outputs;
    // The guest entry is stored before admin, so set-passwd cannot pass by simply changing the
    // first entry.
    outputs.push_back(tavrin_in({"accounts", "add", "guest"}, "guest-pw\n"));
    outputs.push_back(tavrin_in({"accounts", "add", "admin"}, "first-one\n"));
    for (const Outcome &r : outputs)
        ASSERT_EQ(r.status, 0) << r.out;

    Outcome r = assist_in({"set-passwd"}, line);
    // From here on the failure text leaves out the program's output, since that output could hold
    // the secret the test is looking for.
    EXPECT_EQ(r.status, 0) << "exit status";
    outputs.push_back(r);
    r = assist_in({"get-passwd", "--check"}, line);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.has("matches            1\n"));
    EXPECT_TRUE(r.has("length             " + std::to_string(std::string(SECRET).size()) + "\n"));
    outputs.push_back(r);
    // The guest's password is a real one in the store, but not the administrator's. A mismatch
    // gives exit status 1, while 2 is kept for wrong usage.
    r = assist_in({"get-passwd", "--check"}, "guest-pw\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("matches            0\n"));
    outputs.push_back(r);
    outputs.push_back(assist({"get-passwd"}));
    outputs.push_back(assist({"--json", "get-passwd"}));
    outputs.push_back(tavrin({"accounts"}));
    outputs.push_back(tavrin({"system"}));
    EXPECT_TRUE(outputs.back().has("dhcp server        on\n"));

    // On the command line it is refused, and not repeated in the complaint.
    r = assist({"set-passwd", SECRET});
    EXPECT_EQ(r.status, 2);
    outputs.push_back(r);
    r = assist_in({"set-passwd"}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.has("no password on standard input"));
    // A refused change through the simulated platform.
    ASSERT_EQ(tavrin({"system", "fail", "mod_login_config", "-7"}).status, 0);
    r = assist_in({"set-passwd"}, "another\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("result -4: the platform refused the change\n"));
    outputs.push_back(r);
    // The old password must still match, which shows that the refused change left nothing behind
    // in the store.
    r = assist_in({"get-passwd", "--check"}, line); // unchanged
    EXPECT_TRUE(r.has("matches            1\n"));
    outputs.push_back(r);

    // No daemon runs here: the list says that it is the stored state.
    const Outcome list = tavrin({"accounts"});
    // The full text is compared, so this output needs no search for the secret. The entries are
    // listed in the order they were added.
    EXPECT_EQ(list.out, "tavrin accounts: no system runs (no server at /tmp/.orvane.ipc): this is the stored state\n"
                        "accounts: 2\n  1 guest\n  2 admin\n");
    // Only the index is printed on a failure, so that the test log does not show the password
    // either.
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_FALSE(leaks(outputs[i])) << "output " << i << " shows the password";
    EXPECT_EQ(wireless.output().find(SECRET), std::string::npos);
    EXPECT_EQ(devices.output().find(SECRET), std::string::npos);
}

TEST_F(AccountCommands, ModeApplyDeferAndDeviceRecord)
{
    EXPECT_TRUE(assist({"set-mode", "1"}).has("result 0\n"));
    Outcome r = tavrin({"system"});
    EXPECT_TRUE(r.has("dhcp server        off\n")) << r.out;
    EXPECT_TRUE(r.has("assistant mode     1 (1 calls)\n")) << r.out;
    EXPECT_TRUE(assist({"set-mode", "2"}).has("result 0\n"));
    // The injected -1 comes back as result -6 with exit status 1. DHCP is read afterwards to see
    // what the failed mode call leaves behind.
    ASSERT_EQ(tavrin({"system", "fail", "zel_set_ass_mode", "-1"}).status, 0);
    r = assist({"set-mode", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("result -6: the platform's mode call failed\n")) << r.out;
    EXPECT_TRUE(tavrin({"system"}).has("dhcp server        on\n")) << "the switch is not undone";

    EXPECT_TRUE(assist({"fast-config"}).has("result 0\n"));

    EXPECT_TRUE(assist({"defer", "5G", "45"}).has("result 0\n"));
    // The refused period must not replace the stored one: the status below still shows 45, set
    // once. The refused "5g" likewise leaves 5G at 0 applies.
    EXPECT_TRUE(assist({"defer", "5G", "0"}).has("result -1: no band given, or a period of 0 or less\n"));
    EXPECT_TRUE(assist({"apply", "5g"}).has("result -2: unknown band (2.4G or 5G)\n"));
    EXPECT_TRUE(assist({"apply", "2.4G"}).has("result 0\n"));
    r = tavrin({"system"});
    EXPECT_TRUE(r.has("wireless 2.4G      applied 1, deferral period 0 (set 0 times)\n")) << r.out;
    EXPECT_TRUE(r.has("wireless 5G        applied 0, deferral period 45 (set 1 times)\n")) << r.out;
    // A raw request to the wireless service's socket makes command 30041, the apply command,
    // answer -9. It is sent after the counters have been read, so it cannot disturb them.
    ASSERT_EQ(tavrin({"ipc", "--path", "/tmp/wireless_ipc", "61441", "30041", "-9", "1"}).status, 0);
    EXPECT_TRUE(assist({"apply", "5G"}).has("result -3: the wireless service failed\n"));

    EXPECT_TRUE(assist({"t5", "00:1a:2b:3c:4d:fe", "7", "-3"}).has("result 0\n"));
    // The answer 5 reaches the user unchanged, unlike the wireless errors, which become -3. The
    // record is kept all the same, so the list below counts it.
    ASSERT_EQ(tavrin({"devices", "answer", "5"}).status, 0);
    r = assist({"t5", "00:1a:2b:3c:4d:fe", "1", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("result 5\n")) << r.out;
    // An address of five bytes is refused as wrong usage before anything is sent, and so the list
    // still says 2 received.
    EXPECT_EQ(assist({"t5", "00:1a:2b:3c:4d", "1", "2"}).status, 2);
    r = tavrin({"devices"});
    EXPECT_TRUE(r.has("records: 2 received, latest 2:\n  00:1a:2b:3c:4d:fe 7 -3\n  00:1a:2b:3c:4d:fe 1 2\n")) << r.out;
}

TEST_F(AccountCommands, WatchReportsTheBandThatChanged)
{
    live::Process watch = live::start({live::built("tools/assist/assist"), "watch", "1"});
    // The change must wait for this line. If it came before the watcher was ready, its message
    // could be missed and the watcher would not end.
    ASSERT_TRUE(watch.wait_output("waiting for Wi-Fi changes", 30000)) << watch.output();
    EXPECT_TRUE(assist({"set-adv", "5G", "--channel", "44"}).has("result 0\n"));
    // With the argument 1 the watcher ends by itself after one change, so its exit is awaited
    // before its output is read.
    EXPECT_EQ(live::wait_exit(watch, 30000), 0) << watch.output();
    EXPECT_NE(watch.output().find("band               5G\nvalue              1\n\nresult 1\n"), std::string::npos)
        << watch.output();
}

} // namespace
