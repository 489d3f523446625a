// Every failure a person meets at the tools says what went wrong and exits
// non-zero; help exits 0. Here nothing runs in the sandbox but what a case
// starts itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live.h"

namespace {

struct failure_case {
    const char *tool; // "tavrin" or "assist"
    std::vector<std::string> args;
    int status;
    const char *message;     // part of the output
    const char *not_printed; // must not appear, or null
};

live::Outcome run_tool(const failure_case &c)
{
    return live::run_built(std::string("tools/") + c.tool + "/" + c.tool, c.args);
}

TEST(ToolFailures, SayWhatWentWrongAndExitNonZero)
{
    const failure_case cases[] = {
        // No daemon: the meaning of the result and what is at the socket.
        {"assist", {"get-led-timer"}, 1, "result -2: the daemon did not answer: no server at /tmp/.orvane.ipc\n", "led_mode"},
        {"assist", {"--json", "get-led-timer"}, 1, "{\"result\":-2,\"error\":\"the daemon did not answer: no server at /tmp/.orvane.ipc\"}\n", "records"},
        {"tavrin", {"ipc", "257", "buf:324"}, 1, "result -1: no answer: no server at /tmp/.orvane.ipc\n", "arg1"},
        {"assist", {"get-adv", "3G"}, 1, "result -2: unknown band (2.4G or 5G)\n", "channel"},
        {"tavrin", {"stop"}, 1, "no daemon took the shutdown event", nullptr},
        // The families given their tables later: libassist's Wi-Fi settings, host
        // information and device record, the daemon's modules and the simulated
        // services behind tavrin, the static routes.
        {"assist", {"get-ssid", "2.4G", "0"}, 1, "result -5: the wireless service could not read the SSID (nothing written): no server at /tmp/wireless_ipc\n", "ssid_index"},
        {"assist", {"hosts"}, 1, "result -2: the platform reports no LAN host alive (or its host list failed)\n", "NAME"},
        {"assist", {"t5", "00:11:22:33:44:55", "1", "2"}, 1, "result -1: the device service did not take the record: no server at /tmp/devices_ipc\n", nullptr},
        {"tavrin", {"vpn"}, 1, "tavrin vpn: result -1: the daemon refused the request or did not answer: no server at /tmp/.orvane.ipc\n", "pptp_route_enable"},
        {"tavrin", {"ssid", "setup"}, 1, "tavrin ssid: result -1: the wireless service refused the request or did not answer: no server at "
                                         "/tmp/wireless_ipc\n",
         "quick setup:"},
        {"tavrin", {"route", "load", "wan9"}, 1, "tavrin route: result -1: nothing loaded", nullptr},
        {"tavrin", {"fail", "dump_host_alvie", "-1"}, 2, "'dump_host_alvie' is none of the calls that can fail", nullptr},
        // Bad command lines: the reason in one line, pointing at --help.
        {"tavrin", {"ipc"}, 2, "tavrin ipc: a command number or name is needed", nullptr},
        {"tavrin", {"ipc", "LED_CMD_GOT"}, 2, "'LED_CMD_GOT' is neither a number nor a command of the daemon", nullptr},
        {"tavrin", {"ipc", "257", "buf:x"}, 2, "argument 1 buf:SIZE: 'x' is not a number (0-262144)", nullptr},
        {"tavrin", {"clock", "set", "tomorrow"}, 2, "HH:MM[:SS]\"; see tavrin clock --help\n", "usage:"},
        {"tavrin", {"event", "x"}, 2, "GROUP: 'x' is not a number (1-32)", nullptr},
        {"tavrin", {"frobnicate"}, 2, "tavrin: no command named 'frobnicate'; see tavrin --help\n", "commands"},
        {"assist", {"get-adv"}, 2, "assist get-adv: one band expected; see assist get-adv --help\n", "usage:"},
        {"assist", {"--verbose", "get-adv"}, 2, "assist: unknown option '--verbose'; see assist --help\n", "usage:"},
        {"tavrin", {"--version"}, 0, "tavrin 1.", nullptr},
        {"assist", {"--version"}, 0, "assist 1.", nullptr},
        {"assist", {"--lib", "/nonexistent/libassist.so", "get-adv", "5G"}, 3, "cannot load libassist.so", nullptr},
        // Help is not a failure.
        {"tavrin", {"ipc", "--help"}, 0, "usage:\n  tavrin ipc [--path SOCKET] [--hex] COMMAND", "bad arguments"},
        {"tavrin", {"help", "clock"}, 0, "hold", nullptr},
        {"assist", {"get-led-timer", "--help"}, 0, "results:\n   -1  no record given\n   -2  the daemon did not answer", nullptr},
        {"assist", {"help", "get-ssids"}, 0, "results:\n   -1  the count is 0 or less", nullptr},
        {"tavrin", {"deny", "--help"}, 0, "results:\n   -1  the daemon refused the record", nullptr},
    };
    for (const failure_case &c : cases) {
        const live::Outcome r = run_tool(c);
        std::string line = c.tool;
        for (const std::string &a : c.args)
            line += " " + a;
        EXPECT_EQ(r.status, c.status) << line << "\n"
                                      << r.out;
        EXPECT_TRUE(r.has(c.message)) << line << "\n"
                                      << r.out;
        if (c.not_printed) {
            EXPECT_FALSE(r.has(c.not_printed)) << line << "\n"
                                               << r.out;
        }
    }
}

// The names of the subcommands a tool's help lists: each form's line starts
// with two spaces and the name.
std::vector<std::string> command_names(const std::string &help)
{
    std::vector<std::string> names;
    for (size_t at = 0; at < help.size();) {
        size_t end = help.find('\n', at);
        if (end == std::string::npos)
            end = help.size();
        const std::string line = help.substr(at, end - at);
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
            const std::string name = line.substr(2, line.find(' ', 2) - 2);
            if (names.empty() || names.back() != name)
                names.push_back(name);
        }
        at = end + 1;
    }
    return names;
}

TEST(ToolFailures, EverySubcommandExplainsItself)
{
    for (const char *tool : {"tavrin", "assist"}) {
        const std::string path = std::string("tools/") + tool + "/" + tool;
        const live::Outcome list = live::run_built(path, {"help"});
        ASSERT_EQ(list.status, 0) << list.out;
        const std::vector<std::string> names = command_names(list.out);
        EXPECT_GT(names.size(), 10u) << list.out;
        for (const std::string &name : names) {
            const live::Outcome help = live::run_built(path, {name, "--help"});
            EXPECT_EQ(help.status, 0) << tool << " " << name << "\n"
                                      << help.out;
            // The usage lines, a blank line, then what the command does.
            EXPECT_TRUE(help.has(":\n  " + std::string(tool) + " " + name)) << tool << " " << name << "\n"
                                                                            << help.out;
            EXPECT_TRUE(help.has("\n\n")) << tool << " " << name << " has no help text\n"
                                          << help.out;
        }
    }
}

TEST(ToolFailures, ASecondDaemonSaysWhichSocketAndWhy)
{
    live::Process first = live::start_daemon();
    ASSERT_TRUE(live::running(first)) << first.output();
    std::string out;
    EXPECT_EQ(live::run({live::built("daemon/orvane")}, &out), 1) << out;
    EXPECT_NE(out.find("orvane: cannot open the IPC socket /tmp/.orvane.ipc: Address already in use"),
              std::string::npos)
        << out;

    // With the daemon there, a refused request is told apart from silence.
    const live::Outcome r = live::run_built("tools/tavrin/tavrin", {"ipc", "257", "4096"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("result -22: the server at /tmp/.orvane.ipc answered with a failure")) << r.out;
    const live::Outcome stop = live::run_built("tools/tavrin/tavrin", {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.out;
    EXPECT_TRUE(stop.has("the daemon took the shutdown event and has stopped")) << stop.out;
    EXPECT_EQ(live::wait_exit(first, 20000), 0) << first.output();
}

} // namespace
