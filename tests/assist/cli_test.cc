// The `assist` tool, as a person uses it, against the wireless-sim service
// process in this test's sandbox.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "live.h"

namespace {

// start_service passes no path to the service, so this has to equal the one it listens on.
const std::string kSocket = "/tmp/wireless_ipc";

using live::Outcome;

Outcome assist(const std::vector<std::string> &args) { return live::run_built("tools/assist/assist", args); }

// `tavrin ipc` to the service, e.g. one of its simulation controls.
int service_control(const std::vector<std::string> &args)
{
    // The socket option goes before the command, so {"61442", "1", "0"} runs as: tavrin ipc --path
    // /tmp/wireless_ipc 61442 1 0.
    std::vector<std::string> argv{live::built("tools/tavrin/tavrin"), "ipc", "--path", kSocket};
    argv.insert(argv.end(), args.begin(), args.end());
    return live::run(argv);
}

live::Process start_service()
{
    live::Process p = live::start({live::built("tools/wireless-sim/wireless-sim")});
    // Waiting for this word keeps the first command from running before the socket is ready. A
    // timeout is recorded but does not stop the test here, since the process still has to be
    // returned.
    EXPECT_TRUE(p.wait_output("listening", 30000)) << p.output();
    return p;
}

// SIGTERM ends the service with status 0.
void stop_service(live::Process &p)
{
    kill(p.pid, SIGTERM);
    // Waiting for the exit also matters to the restart below, which uses the same socket path.
    EXPECT_EQ(live::wait_exit(p, 30000), 0) << p.output();
}

// The steps form one sequence and cannot be reordered freely: channel 44, set once, is what the
// later listing, the refused repeat and the read after the restart expect.
TEST(AssistTool, DrivesTheAdvancedSettingsOfTheSimulatedRouter)
{
    live::Process service = start_service();

    Outcome r = assist({"get-adv", "2.4G"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("band               2.4G\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("channel            6\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bandwidth          20/40\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("result 0\n"), std::string::npos) << r.out;

    r = assist({"set-adv", "5G", "--channel", "44", "--bandwidth", "20/40/80"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "5G: channel 44, bandwidth 20/40/80\nresult 0\n");

    r = assist({"--json", "get-adv-all", "2"});
    EXPECT_EQ(r.status, 0) << r.out;
    // For get-adv-all a good result is the number of records, here 2, where get-adv answers 0. The
    // aux_value became 44 along with the channel, though the command named only the channel.
    EXPECT_EQ(r.out, "{\"records\":[{\"band\":\"2.4G\",\"channel\":6,\"aux_value\":6,\"bandwidth\":\"20/40\"},"
                     "{\"band\":\"5G\",\"channel\":44,\"aux_value\":44,\"bandwidth\":\"20/40/80\"}],"
                     "\"result\":2}\n");

    // The same settings again change nothing.
    r = assist({"set-adv", "5G", "--channel", "44", "--bandwidth", "20/40/80"});
    // The tool exits with 1 when the library call fails, 2 when the command line is incomplete and
    // 3 when the library cannot be loaded.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "result -4: nothing changes: the band has these settings already\n");

    // Steered from the shell: band 1 no longer available, writes failing.
    ASSERT_EQ(service_control({"61442", "1", "0"}), 0);
    r = assist({"--json", "get-adv", "5G"});
    // The same -4 has another meaning for each call: an unavailable band here, unchanged settings
    // for set-adv above.
    EXPECT_EQ(r.out, "{\"result\":-4,\"error\":\"the band is not available\"}\n");
    ASSERT_EQ(service_control({"61441", "29986", "-9", "1"}), 0);
    // The 5G band is unavailable by now, and channel 11 differs from the stored 6, so this request
    // gets past both earlier refusals and reaches the failing write.
    r = assist({"set-adv", "2.4G", "--channel", "11"});
    EXPECT_EQ(r.out, "result -6: the wireless service did not take the write\n");

    EXPECT_EQ(assist({"get-adv"}).status, 2) << "a band is needed";
    EXPECT_EQ(assist({"--lib", "/nonexistent/libassist.so", "get-adv", "5G"}).status, 3);

    // A restart keeps the stored settings but not the simulation controls.
    stop_service(service);
    service = start_service();
    r = assist({"--json", "get-adv", "5G"});
    // The band answers again, so the control that hid it is gone, while channel 44 from the first
    // run is still there.
    EXPECT_EQ(r.out, "{\"records\":[{\"band\":\"5G\",\"channel\":44,\"aux_value\":44,\"bandwidth\":\"20/40/80\"}],"
                     "\"result\":0}\n");
    r = assist({"--json", "get-adv", "2.4G"});
    EXPECT_NE(r.out.find("\"channel\":6,"), std::string::npos) << "the failed write stored nothing: " << r.out;
    stop_service(service);
}

} // namespace
