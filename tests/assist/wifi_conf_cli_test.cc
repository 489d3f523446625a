// The Wi-Fi settings from the shell, as a person uses them: `tavrin ssid`
// steers the running wireless-sim and `tavrin hosts` the host table, `assist` reads and writes through
// libassist, a restart of the service keeps everything, the store is
// owner-only, and the key shows in no output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "assist.h"
#include "live.h"

namespace {

using live::Outcome;

const std::string kKey = "correct-horse-battery";

std::string all_output; // of every program of the run, to look for the key

Outcome keep(Outcome r)
{
    all_output += r.out;
    return r;
}

Outcome assist(const std::vector<std::string> &args) { return keep(live::run_built("tools/assist/assist", args)); }
Outcome tavrin(const std::vector<std::string> &args) { return keep(live::run_built("tools/tavrin/tavrin", args)); }

// `assist` with `input_path` as its standard input.
Outcome assist_with_input(const std::vector<std::string> &args, const std::string &input_path)
{
    const int saved = dup(0);
    const int fd = open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    dup2(fd, 0);
    close(fd);
    Outcome r = assist(args);
    dup2(saved, 0);
    close(saved);
    return r;
}

live::Process start_service(const char *program)
{
    live::Process p = live::start({live::built(program)});
    EXPECT_TRUE(p.wait_output("listening", 30000)) << p.output();
    return p;
}

void stop_service(live::Process &p)
{
    kill(p.pid, SIGTERM);
    EXPECT_EQ(live::wait_exit(p, 30000), 0) << p.output();
    all_output += p.output();
}

TEST(WifiSettingsFromTheShell, ReadChangeAndReadBackAcrossARestart)
{
    live::Process wireless = start_service("tools/wireless-sim/wireless-sim");
    live::Process timers = start_service("tools/ap-timer-sim/ap-timer-sim");

    // A white list on band 0 SSID 1, set from the shell.
    ASSERT_EQ(tavrin({"ssid", "list", "0", "1", "white", "00:11:22:33:44:55,66:77:88:99:aa:bb"}).status, 0);
    // Host names from the router's LAN host table, one of them 32 bytes.
    const std::string long_name(32, 'h');
    ASSERT_EQ(tavrin({"hosts", "add", "laptop", "00:11:22:33:44:55", "192.168.1.10", "1"}).status, 0);
    ASSERT_EQ(tavrin({"hosts", "add", long_name, "66:77:88:99:aa:bb", "192.168.1.11", "1"}).status, 0);
    Outcome r = assist({"get-ssid", "2.4G", "1"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("host_name_0        laptop\n")) << r.out;
    EXPECT_TRUE(r.has("host_name_1        " + long_name + "\n")) << r.out;
    EXPECT_TRUE(r.has("mac_filter_mode    white\n")) << r.out;
    EXPECT_TRUE(r.has("mac_num            2\n")) << r.out;
    EXPECT_TRUE(r.has("mac_1              66:77:88:99:aa:bb\n")) << r.out;
    EXPECT_TRUE(r.has("enable             no\n")) << r.out;

    // A new name, a WPA2 key from standard input and a white list.
    const std::string key_file = "/tmp/wifi-key";
    {
        std::ofstream out(key_file);
        out << kKey << "\n";
    }
    chmod(key_file.c_str(), 0600);
    r = assist_with_input({"set-ssid", "5G", "0", "--ssid", "Attic", "--security", "wpa2psk", "--cipher", "aes",
                           "--key-stdin", "--mac-mode", "white", "--mac", "0a:0b:0c:0d:0e:0f"},
                          key_file);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "5G SSID 0: ssid \"Attic\", security wpa2psk, cipher aes, key " + std::to_string(kKey.size()) +
                         " characters, enable yes, mac filter white 0a:0b:0c:0d:0e:0f\nresult 0\n");
    r = assist({"set-ssid", "5G", "0", "--ssid", "Attic", "--key", kKey});
    EXPECT_EQ(r.status, 2) << "no key on the command line";
    r = assist({"set-ssid", "5G", "0", "--mac-mode", "grey"});
    EXPECT_EQ(r.status, 2);

    EXPECT_TRUE(tavrin({"ssid", "setup"}).has("quick setup: done"));
    r = tavrin({"ssid", "show", "1", "0"});
    EXPECT_TRUE(r.has("name \"Attic\"")) << r.out;
    EXPECT_TRUE(r.has("key " + std::to_string(kKey.size()) + " characters")) << r.out;

    // The service restarts; libassist reads the same settings back.
    stop_service(wireless);
    wireless = start_service("tools/wireless-sim/wireless-sim");
    r = assist({"--json", "get-ssids-all"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("{\"band\":\"5G\",\"ssid_index\":0,\"ssid\":\"Attic\",\"security\":\"wpa2psk\",\"cipher\":\"aes\","
                      "\"key_length\":" +
                      std::to_string(kKey.size()) + ","))
        << r.out;
    EXPECT_TRUE(r.has("\"mac_filter_mode\":\"white\",\"mac_num\":1,\"mac_0\":\"0a:0b:0c:0d:0e:0f\"")) << r.out;
    EXPECT_TRUE(r.has("\"result\":10}")) << r.out;
    EXPECT_TRUE(assist({"get-ssid", "2.4G", "1"}).has("host_name_0        laptop\n"));
    EXPECT_TRUE(tavrin({"ssid", "setup"}).has("quick setup: done"));

    // Steered failures reach the shell as the functions' codes.
    ASSERT_EQ(tavrin({"ssid", "unreadable", "1", "2", "yes"}).status, 0);
    EXPECT_TRUE(assist({"get-ssids", "5G"}).has("result 4\n"));
    ASSERT_EQ(tavrin({"ssid", "fail", "0xF102", "-3", "1"}).status, 0);
    r = assist({"set-ssid", "5G", "0", "--ssid", "Cellar"});
    EXPECT_EQ(r.out, "result -10: the platform refused the SSID record (an unknown cipher, or the wireless service "
                     "failed)\n");
    EXPECT_EQ(r.status, 1);

    for (const char *file : {"ssids", "mac_lists", "ssid_state"}) {
        struct stat st {};
        ASSERT_EQ(stat((std::string("/app/sim/wireless/") + file).c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    stop_service(timers);
    stop_service(wireless);
    EXPECT_TRUE(all_output.find(kKey) == std::string::npos) << "the key appeared in the output";
}

// Hosts may call the reads from several threads at once: each call gets its
// own reply from the service process.
TEST(WifiSettingsFromTheShell, ConcurrentReadsEachGetTheirOwnRecord)
{
    live::Process wireless = start_service("tools/wireless-sim/wireless-sim");
    live::Process timers = start_service("tools/ap-timer-sim/ap-timer-sim");
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            const int n = t % 5;
            const char *band = t % 2 ? "5G" : "2.4G";
            const std::string expect = std::string(t % 2 ? "Orvane-5G" : "Orvane-2.4G") +
                                       (n ? "-" + std::to_string(n) : std::string());
            for (int i = 0; i < 40; ++i) {
                ass_wifi_conf conf;
                std::memset(&conf, 0, sizeof conf);
                if (get_ass_wifi_conf_by_id(&conf, n, band) != 0 || expect != conf.ssid ||
                    conf.hw_addr[4] != (t % 2) || conf.hw_addr[5] != n)
                    ++wrong[static_cast<size_t>(t)];
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    stop_service(timers);
    stop_service(wireless);
}

} // namespace
