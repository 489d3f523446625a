// The broadcaster in the running daemon with the simulated wireless service
// and the sl_snd stand-in: switched on over IPC, respawned after a crash with
// the same stamp, restarted with a new key, ended for good 180 s after
// switch-on, never a zombie, and the key in no output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "live.h"
#include "orvane/skyvane_cfg.h"
#include "services/wl_ssid_service.h"
#include "tavrin_host.h"
#include "tavrin_ipc.h"
#include "tavrin_wireless.h"

namespace {

const char *const kConfig = "/app/app_config/orvane/config";

ipc_arg buffer(void *p, uint32_t size) { return {IPC_KIND_BUFFER, size, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(p))}; }

skyvane_cfg get()
{
    skyvane_cfg r{};
    EXPECT_EQ(live::daemon_request(SKYVANE_CMD_GET, &r), 0);
    return r;
}

// The stand-in's fingerprint of a key: the first 16 hex digits of its SHA-256.
std::string fingerprint(const std::string &key)
{
    {
        std::ofstream f("/tmp/key");
        f << key;
    }
    std::string out;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open("/tmp/fp", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        execl("/usr/bin/sha256sum", "sha256sum", "/tmp/key", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in("/tmp/fp");
    std::getline(in, out);
    unlink("/tmp/key");
    return "fp:" + out.substr(0, 16);
}

// The journal's start lines of sl_snd, newest last.
std::vector<std::string> starts()
{
    std::vector<std::string> out;
    for (const std::string &line : live::standin_journal())
        if (line.find(" sl_snd pid=") != std::string::npos && line.find(" start ") != std::string::npos)
            out.push_back(line);
    return out;
}

bool has_start(int pid, const std::string &text)
{
    for (const std::string &line : starts())
        if (line.find(" pid=" + std::to_string(pid) + " ") != std::string::npos && line.find(text) != std::string::npos)
            return true;
    return false;
}

// Waits (bounded) until the record's pid is a running child other than `old`.
skyvane_cfg wait_new_child(int old)
{
    skyvane_cfg r{};
    for (int i = 0; i < 400; ++i) {
        r = get();
        if (r.pid > 0 && r.pid != old && !starts().empty() && has_start(r.pid, "-s "))
            return r;
        live::sleep_ms(50);
    }
    return r;
}

bool alive(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return close != std::string::npos && stat[close + 2] != 'Z';
}

class LiveSkyvane : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_host::router_reset();
        unlink(kConfig);
        wireless = live::start({live::built("tools/wireless-sim/wireless-sim")});
        ASSERT_TRUE(wireless.wait_output("listening", 30000)) << wireless.output();
        tavrin_host::clock_advance_uptime(1000);
        daemon = live::start_daemon();
        ASSERT_TRUE(live::running(daemon)) << daemon.output();
        wl_ssid_cfg ssid{};
        ssid.size = WL_SSID_CFG_SIZE;
        ASSERT_EQ(wl_get_ssid(0, 0, &ssid), 0);
        name.assign(ssid.ssid, strnlen(ssid.ssid, sizeof ssid.ssid));
        key.assign(ssid.key, strnlen(ssid.key, sizeof ssid.key));
        ASSERT_FALSE(key.empty());
    }

    void TearDown() override
    {
        live::stop(daemon);
        live::stop(wireless);
    }

    void put_key(const std::string &new_key)
    {
        wl_ssid_cfg ssid{};
        ssid.size = WL_SSID_CFG_SIZE;
        ASSERT_EQ(wl_get_ssid(0, 0, &ssid), 0);
        std::memset(ssid.key, 0, sizeof ssid.key);
        std::memcpy(ssid.key, new_key.data(), new_key.size());
        ipc_arg a{IPC_KIND_INT, 4, 0}, b{IPC_KIND_INT, 4, 0}, c = buffer(&ssid, sizeof ssid);
        ASSERT_EQ(ipc_clientcall(1, WL_SSID_CTL_PUT, 3, &a, &b, &c), 0);
        key = new_key;
    }

    void expect_no_zombie()
    {
        std::vector<int> zombies;
        for (int i = 0; i < 100; ++i) { // a child ended by itself waits for the next tick
            zombies = live::zombie_children(daemon.pid);
            if (zombies.empty())
                break;
            live::sleep_ms(50);
        }
        EXPECT_TRUE(zombies.empty()) << zombies.size() << " zombie children";
    }

    live::Process wireless, daemon;
    std::string name, key;
};

TEST_F(LiveSkyvane, OnCrashNewKeyAndTheEndAfter180Seconds)
{
    skyvane_cfg on = get();
    EXPECT_EQ(on.enable, 0);
    EXPECT_EQ(on.pid, 0);
    on.enable = 1;
    std::strcpy(on.quid, "live-quid");
    ASSERT_EQ(live::daemon_request(SKYVANE_CMD_SET, &on), 0);
    skyvane_cfg first = wait_new_child(0);
    ASSERT_GT(first.pid, 0);
    EXPECT_TRUE(has_start(first.pid, "-s " + name + " -t 1000000 -v 14200 -c 1 -k " + fingerprint(key) + " -u live-quid"))
        << "sl_snd's arguments";
    const std::string first_key = key;
    const uint32_t stamp = first.start_time;
    EXPECT_GE(stamp, 1000u);

    // A crash at +100 s is respawned, with the same stamp.
    tavrin_host::clock_advance_uptime(100);
    std::ofstream("/app/sim/standin/sl_snd.now") << "crash\n";
    skyvane_cfg second = wait_new_child(first.pid);
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(second.start_time, stamp);
    EXPECT_FALSE(alive(first.pid));
    expect_no_zombie();

    // A new key in the wireless service: the change message restarts the child with it.
    put_key("a brand new key 42");
    skyvane_cfg third = wait_new_child(second.pid);
    ASSERT_GT(third.pid, 0);
    EXPECT_TRUE(has_start(third.pid, "-k " + fingerprint(key) + " ")) << "restarted with the new key";
    EXPECT_EQ(third.start_time, stamp);
    expect_no_zombie();

    // 180 s after switch-on: ended for good, switched off, and saved.
    tavrin_host::clock_advance_uptime(80);
    skyvane_cfg off = get();
    for (int i = 0; i < 200 && off.enable != 0; ++i, live::sleep_ms(50))
        off = get();
    EXPECT_EQ(off.enable, 0);
    EXPECT_EQ(off.pid, 0);
    std::string file;
    for (int i = 0; i < 200 && file.find("sv.enable=0") == std::string::npos; ++i, live::sleep_ms(50)) {
        std::ifstream in(kConfig);
        std::stringstream s;
        s << in.rdbuf();
        file = s.str();
    }
    EXPECT_NE(file.find("sv.enable=0"), std::string::npos) << "the switch-off is saved";
    live::sleep_ms(1500);
    EXPECT_FALSE(alive(third.pid));
    EXPECT_EQ(get().pid, 0) << "no respawn once off";
    expect_no_zombie();

    // The tool shows the SSID's key as the journal's fingerprint only.
    const live::Outcome shown = live::run_built("tools/tavrin/tavrin", {"skyvane"});
    EXPECT_EQ(shown.status, 0) << shown.out;
    EXPECT_TRUE(shown.has("seconds_left 0\n")) << shown.out;
    EXPECT_TRUE(shown.has(fingerprint(key))) << shown.out;
    const live::Outcome journal = live::run_built("tools/tavrin/tavrin", {"standin", "starts"});
    EXPECT_EQ(journal.status, 0);

    // The key appears in no output: not the daemon's, not the journal, not the tool's.
    for (const std::string &k : {first_key, key}) {
        EXPECT_EQ(daemon.output().find(k), std::string::npos);
        EXPECT_FALSE(shown.has(k) || journal.has(k));
        for (const std::string &line : live::standin_journal())
            EXPECT_EQ(line.find(k), std::string::npos);
    }
}

TEST_F(LiveSkyvane, AChildThatLeftItsProcessGroupIsEndedAndCollectedAtShutdown)
{
    std::ofstream("/app/sim/standin/sl_snd.mode") << "leave-group\n";
    skyvane_cfg on = get();
    on.enable = 1;
    ASSERT_EQ(live::daemon_request(SKYVANE_CMD_SET, &on), 0);
    skyvane_cfg child = wait_new_child(0);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(live::post_event(8, 3), 1);
    ASSERT_EQ(live::wait_exit(daemon, 20000), 0) << daemon.output();
    for (int i = 0; i < 100 && alive(child.pid); ++i)
        live::sleep_ms(50);
    EXPECT_FALSE(alive(child.pid)) << "no sl_snd outlives the daemon";
    std::ifstream in(kConfig);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("sv.enable=1"), std::string::npos) << "a stop keeps the switch";
}

} // namespace
