// The broadcaster's commands, sl_snd's arguments, the supervision of its
// child through the process seam, and the event it restarts on.
#include <cstring>
#include <functional>
#include <set>

#include "module_api.h"
#include "skyvane_fixture.h"
#include "skyvane_module.h"
#include "skyvane_state.h"
#include "tavrin_fake.h"

namespace {

using arg_list = std::vector<std::string>;
using Signals = std::vector<std::pair<int, int>>;

arg_list base_args(const std::string &name)
{
    // Eleven arguments. The "-u" pair makes 13 and the optional "-k" pair 15, the two sizes that
    // Arguments checks.
    return {"sl_snd", "-d", "wlan0", "-s", name, "-t", "1000000", "-v", "14200", "-c", "1"};
}

// Takes the left list by value, so the shared base stays as it was while the copy grows and is
// returned.
arg_list operator+(arg_list a, const arg_list &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Skyvane, Commands)
{
    // Saves and launches are counted from just before the request, while signals is the whole list
    // of the case: switching on from off kills nothing, so it adds none.
    struct Case {
        const char *what;
        bool running;                           // switched on before the request
        std::function<void(skyvane_cfg &)> req; // the request: the record get returned, changed so
        int32_t enable;                         // afterwards
        std::string quid;
        size_t saves;
        Signals signals;
        size_t launches;
    };
    const std::string forty(40, 'x');
    const Case cases[] = {
        {"identical request", true, [](skyvane_cfg &) {}, 1, "q1", 0, {}, 0},
        {"enable 5", false, [](skyvane_cfg &r) { r.enable = 5; }, 5, "", 1, {}, 1},
        {"40-character quid", false, [&](skyvane_cfg &r) {
             r.enable = 1;
             // Fills the field to its last byte. The module has to cut the text itself, and 31
             // characters are left of it.
             std::memcpy(r.quid, forty.data(), sizeof r.quid); // no NUL at all
         },
         1,
         std::string(31, 'x'),
         1,
         {},
         1},
        {"off while running", true, [](skyvane_cfg &r) { r.enable = 0; }, 0, "q1", 1, {{100, 9}}, 0},
        {"pid and start_time are not taken", false, [](skyvane_cfg &r) {
             // The changed record is still saved once, but pid stays 0 and nothing is signalled: a
             // client cannot point the supervision at a process such as 4242.
             r.pid = 4242;
             r.start_time = 7;
         },
         0,
         "",
         1,
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // gtest runs SetUp before the body and TearDown after it; calling both again gives each
        // case a fresh record and seam. Both therefore have to bear running twice in a row.
        SetUp();
        if (c.running)
            switch_on();
        // Read after switch_on, so that its own save and launch are not counted as the request's.
        const size_t saves_before = saves();
        const size_t launches_before = seam().launches.size();
        skyvane_cfg request = get();
        c.req(request);
        EXPECT_EQ(set(request), 0);
        const skyvane_cfg after = get();
        EXPECT_EQ(after.enable, c.enable);
        EXPECT_EQ(std::string(after.quid, strnlen(after.quid, sizeof after.quid)), c.quid);
        EXPECT_EQ(saves() - saves_before, c.saves);
        EXPECT_EQ(seam().signals, c.signals);
        EXPECT_EQ(seam().launches.size() - launches_before, c.launches);
        EXPECT_EQ(config_dirty, 0) << "saved at once, not counted";
        // Any enable other than 0 means on: 5 is kept as 5 and launches a child like 1 does.
        if (c.enable != 0)
            EXPECT_GT(after.pid, 0);
        else
            EXPECT_EQ(after.pid, 0);
        TearDown();
    }
}

TEST_F(Skyvane, GetReturnsPidAndStartTimeAndNullRecordsFail)
{
    // Set before the switch-on, which is when the stamp is taken. The double hands out pids from
    // 100 upwards.
    run_time = 4321;
    switch_on();
    const skyvane_cfg r = get();
    EXPECT_EQ(r.pid, 100);
    EXPECT_EQ(r.start_time, 4321u);
    EXPECT_EQ(control(SKYVANE_CMD_GET, nullptr), -1);
    EXPECT_EQ(control(SKYVANE_CMD_SET, nullptr), -1);
    EXPECT_EQ(control(0x2ff), -1);
    EXPECT_EQ(skyvane_event_handler(nullptr), -1);
}

TEST_F(Skyvane, Arguments)
{
    struct Case {
        const char *what;
        ssid_fixture ssid;
        std::string quid;
        arg_list expected; // empty: nothing launched
    };
    const std::string key64(64, 'k');
    // "-k" needs both a cipher other than 0 and a key; if either is missing the pair is left out.
    // An empty quid is passed as "1". Without a network name, or when reading the SSID fails,
    // nothing is launched. Expected keys go through mask because the double records them that way.
    const Case cases[] = {
        {"cipher 0 with a key", {"HomeNet", 0, "unused key", 0}, "q1", base_args("HomeNet") + arg_list{"-u", "q1"}},
        {"a cipher with an empty key", {"HomeNet", 4, "", 0}, "q1", base_args("HomeNet") + arg_list{"-u", "q1"}},
        {"empty quid", {"HomeNet", 4, "", 0}, "", base_args("HomeNet") + arg_list{"-u", "1"}},
        {"the full fifteen", {"Home Net", 4, "correct horse", 0}, "q1", base_args("Home Net") + arg_list{"-k", seam_double::mask("correct horse"), "-u", "q1"}},
        {"a 64-character key, field full", {std::string(32, 'n'), 4, key64, 0}, std::string(31, 'u'), base_args(std::string(32, 'n')) + arg_list{"-k", seam_double::mask(key64), "-u", std::string(31, 'u')}},
        {"an empty network name", {"", 4, "correct horse", 0}, "q1", {}},
        {"the SSID cannot be read", {"HomeNet", 4, "correct horse", -3}, "q1", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ssid(c.ssid);
        skyvane_cfg r = get();
        r.enable = 1;
        std::strncpy(r.quid, c.quid.c_str(), sizeof r.quid);
        ASSERT_EQ(set(r), 0);
        if (c.expected.empty()) {
            EXPECT_TRUE(seam().launches.empty());
            EXPECT_EQ(get().pid, 0);
        } else {
            ASSERT_EQ(seam().launches.size(), 1u);
            EXPECT_EQ(seam().launches[0], c.expected);
            // Checks the table itself: 11 + 2 without a key, 11 + 4 with one.
            EXPECT_TRUE(c.expected.size() == 13 || c.expected.size() == 15);
        }
        TearDown();
    }
    EXPECT_EQ(build_sl_snd_args(nullptr), -1);
}

TEST_F(Skyvane, TheArgumentAreaHoldsNoKeyAfterALaunch)
{
    sl_snd_args area{};
    ASSERT_EQ(build_sl_snd_args(&area), 0);
    // Slots 0 to 10 are the fixed arguments and 11 is "-k", so the key is in slot 12. This local
    // area keeps it; the launch below uses the one in skyvane_state.
    EXPECT_EQ(std::string(area.slot[12]), "correct horse battery") << "the builder fills the slot";
    switch_on();
    ASSERT_EQ(seam().launches.size(), 1u);
    const sl_snd_args zero{};
    EXPECT_EQ(std::memcmp(&skyvane_state.area, &zero, sizeof zero), 0) << "wiped after the launch";
}

TEST_F(Skyvane, Supervision)
{
    // Signals are pairs of pid and signal number, 9 being SIGKILL. The first child is 100 and a
    // relaunched one 101, so the final pid tells whether the child was replaced.
    struct Case {
        const char *what;
        std::function<void()> steps;
        Signals signals;
        int32_t enable;
        int32_t pid;
    };
    const Case cases[] = {
        {"timed switch-off: 180 s after switch-on, saved",
         [] {
             // The switch-on is stamped 1000, so 1179 is 179 s in and changes nothing, while 1180
             // is the full 180 s and ends the child.
             switch_on();
             tick_at(1179);
             EXPECT_EQ(config_dirty, 0);
             tick_at(1180);
             EXPECT_EQ(config_dirty, 1) << "the switch-off is saved";
         },
         {{100, 9}},
         0,
         0},
        {"a tick whose uptime lags the stamp (sent over IPC before the next real tick) is no switch-off",
         [] {
             // The elapsed time is -1 here; as an unsigned 32-bit number that would be 4294967295,
             // far past 180, and would switch the broadcaster off at once.
             uptime_now = 999; // the latest real tick; the switch-on reads 1000
             switch_on();
             tick_at(999);
         },
         {},
         1,
         100},
        {"set off", [] { switch_on(); set([] { skyvane_cfg r = get(); r.enable = 0; return r; }()); }, {{100, 9}}, 0, 0},
        {"event restart keeps the stamp",
         [this] {
             // The run time moves on before the event, so a restart that took a new stamp would
             // show 1100 instead of 1000.
             switch_on();
             run_time = 1100;
             event(6, 6, 2, 0);
             EXPECT_EQ(get().start_time, 1000u);
         },
         {{100, 9}},
         1,
         101},
        {"defaults", [] { switch_on(); control(CTRL_DEFAULTS); }, {{100, 9}}, 0, 0},
        {"init", [] { switch_on(); control(CTRL_INIT); }, {{100, 9}}, 0, 0},
        {"reload to off",
         [] {
             switch_on();
             // Written straight into the state, past the set command, so the child still runs when
             // CTRL_LOADED arrives and has to be ended there.
             skyvane_state.rec.enable = 0; // as the file's load writes it
             control(CTRL_LOADED);
         },
         {{100, 9}},
         0,
         0},
        {"reload that keeps it on", [] { switch_on(); control(CTRL_LOADED); }, {}, 1, 100},
        {"stop ends the child, and no tick starts another",
         [] {
             // The record stays on with no child, which a tick would otherwise take as a reason to
             // launch; after CTRL_STOP it must not.
             switch_on();
             control(CTRL_STOP);
             tick_at(1001);
         },
         {{100, 9}},
         1,
         0},
        {"a second switch-on ends the old child first",
         [] {
             // The record is already on; only the quid differs. The running child has the old one
             // among its arguments, so it is replaced.
             switch_on();
             skyvane_cfg r = get();
             std::strcpy(r.quid, "q2");
             set(r);
         },
         {{100, 9}},
         1,
         101},
        {"fork failure: nothing signalled, the tick retries",
         [] {
             // The failed launch returns -1, which must not be kept as a child's pid. The next
             // tick tries again and gets 100, and the record was on throughout.
             seam().fail_launches = 1;
             switch_on();
             EXPECT_EQ(get().pid, 0);
             tick_at(1001);
             EXPECT_EQ(seam().launched, (std::vector<int>{-1, 100}));
         },
         {},
         1,
         100},
        {"a child that ended is collected, respawned with the same stamp, never signalled",
         [this] {
             switch_on();
             // The child ends without having been killed. The tick at 1100 collects it and
             // launches 101, and the one at 1180 ends 101 because 180 s are counted from 1000.
             // With a fresh stamp at 1100 only 80 s would have passed and 101 would run on.
             seam().ended.insert(100); // crashed
             run_time = 1100;
             tick_at(1100);
             EXPECT_EQ(get().start_time, 1000u);
             tick_at(1180); // the respawned one ends for good
         },
         {{101, 9}},
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.steps();
        EXPECT_EQ(seam().signals, c.signals);
        // kill takes 0 as the caller's own process group and -1 as every process it may signal, so
        // a pid that means "no child" must not reach it.
        for (const auto &s : seam().signals)
            EXPECT_GT(s.first, 0);
        EXPECT_EQ(get().enable, c.enable);
        EXPECT_EQ(get().pid, c.pid);
        TearDown();
    }
}

TEST_F(Skyvane, AKilledChildIsCollectedByItsPidAndThenForgotten)
{
    switch_on();
    skyvane_cfg r = get();
    r.enable = 0;
    set(r);
    // Switching off already cleared the record's pid, so the killed child has to be remembered
    // elsewhere until a tick collects it; otherwise it would stay a zombie.
    tick_at(1001); // collects 100, which SIGKILL ended
    EXPECT_TRUE(seam().collected.count(100));
    // Drops the kill from the switch-off, so that what follows must add no signal at all. Once
    // collected, the number may belong to another process.
    seam().signals.clear();
    tick_at(1002);
    tick_at(1003);
    control(CTRL_STOP);
    EXPECT_TRUE(seam().signals.empty()) << "a collected pid is never signalled";
}

TEST_F(Skyvane, RestartsFasterThanTicksKeepEveryKilledChildTheyCan)
{
    // One restart more than there are slots. With N slots the restarts kill pids 100 to 100 + N,
    // and 101 + N is left running.
    const int restarts = SKYVANE_KILLED_SLOTS + 1;
    struct Case {
        const char *what;
        bool kills_stall;
        std::set<int> collected_before_the_tick, collected_at_the_tick;
    };
    // Both sets hold N pids: the first 100 to 99 + N, the second 101 to 100 + N. They differ in
    // which end is missing, the newest or the oldest.
    std::set<int> first_ones, later_ones;
    for (int pid = 100; pid < 100 + SKYVANE_KILLED_SLOTS; ++pid)
        first_ones.insert(pid);
    for (int pid = 101; pid <= 100 + SKYVANE_KILLED_SLOTS; ++pid)
        later_ones.insert(pid);
    // If the killed children have ended, the last restart finds the slots full, collects all N and
    // leaves only 100 + N to the tick. If none has ended, the oldest, 100, gives up its place and
    // the tick finds the other N.
    const Case cases[] = {
        {"the ended ones are collected when the slots run out", false, first_ones, {100 + SKYVANE_KILLED_SLOTS}},
        {"none ended: the oldest is waited for, then forgotten", true, {}, later_ones},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        switch_on(); // pid 100
        // Must be set before the restarts: it decides whether a killed child counts as ended at
        // once or lingers.
        seam().kills_stall = c.kills_stall;
        for (int i = 0; i < restarts; ++i)
            skyvane_start(); // kills 100 + i, launches 101 + i
        EXPECT_EQ(seam().collected, c.collected_before_the_tick);
        // Pid 100 is marked as ended too, so its absence from the tick's set shows that it was
        // forgotten and not merely still running. The bound leaves out the child that runs now.
        for (int pid = 100; pid < 100 + restarts; ++pid)
            if (!seam().collected.count(pid))
                seam().ended.insert(pid); // the stalled ones end at last
        seam().collected.clear();
        seam().signals.clear();
        // One second after the switch-on, so the 180 s limit cannot add a signal of its own.
        tick_at(1001);
        EXPECT_EQ(seam().collected, c.collected_at_the_tick);
        EXPECT_TRUE(seam().signals.empty()) << "no killed child is signalled again";
        TearDown();
    }
}

TEST_F(Skyvane, SwitchOnAtStartStampsFromTheRunTime)
{
    // Follows the order of a real start: defaults first, then the loaded record, then CTRL_START,
    // which alone may launch the child.
    control(CTRL_INIT);
    skyvane_state.rec.enable = 1; // as loaded from the file
    run_time = 555;
    control(CTRL_LOADED);
    EXPECT_TRUE(seam().launches.empty()) << "before CTRL_START nothing runs";
    control(CTRL_START);
    EXPECT_EQ(get().start_time, 555u);
    EXPECT_EQ(get().pid, 100);
    // Moved on so that a second CTRL_START that stamped anew would show 700, and one that
    // relaunched would show pid 101.
    run_time = 700;
    control(CTRL_START); // once more, from a client
    EXPECT_EQ(get().start_time, 555u);
    EXPECT_EQ(get().pid, 100);
}

TEST_F(Skyvane, Events)
{
    struct Case {
        const char *what;
        uint32_t group, kind, code, ssid_number;
        bool restarts;
    };
    // Each later row differs from the first in a single field, so the SSID number, the kind and
    // the code are each shown to be checked.
    const Case cases[] = {
        {"band 0, SSID 0", 6, 6, 2, 0, true},
        {"SSID 1", 6, 6, 2, 1, false},
        {"6 at byte 8 but another kind at byte 12", 6, 5, 2, 0, false},
        {"band 1", 6, 6, 7, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        switch_on();
        // An event that does not concern the child is ignored, not refused: the handler returns 0
        // either way.
        EXPECT_EQ(event(c.group, c.kind, c.code, c.ssid_number), 0);
        // The first launch is the switch-on's own; a restart makes it two.
        EXPECT_EQ(seam().launches.size(), c.restarts ? 2u : 1u);
        TearDown();
    }
    // The event that restarts a running child above must not start one while the record is off. No
    // TearDown is called here, since gtest's own follows.
    SetUp();
    EXPECT_EQ(event(6, 6, 2, 0), 0);
    EXPECT_TRUE(seam().launches.empty()) << "switched off: no restart";
}

} // namespace
