// Delivery of control types and module commands, against recording modules.
#include <gtest/gtest.h>

#include "control.h"
#include "persistence.h"
#include "recording_table.h"
#include "tavrin_fake.h"

namespace {

// Only its address matters: the tests compare the pointer that a module received with this one.
int caller_data;
void *const kCallerData = &caller_data;
// The root that the dispatcher puts in place of the caller's data for schema, start and stop.
void *const kRoot = &param_root;

struct DispatchCase {
    const char *what;
    uint32_t type;
    std::vector<int> reached; // module ids, in order
    void *data_seen;          // data each module saw
    bool caller_ints;         // modules see the caller's 7 and 8 (else 0, 0)
    uint32_t type_seen;       // type each module saw
    int result;               // control_entry's result
};

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        reset_recording();
        // Different answers, so that a result shows which module it came from.
        answers[1] = -7;
        answers[2] = -8;
        answers[4] = -9;
    }
};

// Bits 8 to 15 of the type choose the module: 257 is 0x101 and goes to module 1, 1025 is 0x401 and
// goes to module 4. Higher bits are not part of the id, so 0x10100 also reaches module 1, while
// 65545, 0x10009, has id 0 and is broadcast with its type unchanged. A broadcast skips module 3,
// which has no handler, and returns the answer of module 4, the last one reached.
TEST_F(Dispatch, EachTypeGoesWhereItBelongs)
{
    // Modules 1, 2 and 4 answer -7, -8 and -9; module 3 has no handler.
    const DispatchCase cases[] = {
        {"init broadcasts with null data", CTRL_INIT, {1, 2, 4}, nullptr, false, CTRL_INIT, -9},
        {"start broadcasts the root", CTRL_START, {1, 2, 4}, kRoot, false, CTRL_START, -9},
        {"defaults keep the caller's data", CTRL_DEFAULTS, {1, 2, 4}, kCallerData, true, CTRL_DEFAULTS, -9},
        {"loaded keeps the caller's data", CTRL_LOADED, {1, 2, 4}, kCallerData, true, CTRL_LOADED, -9},
        {"presave keeps the caller's data", CTRL_PRESAVE, {1, 2, 4}, kCallerData, true, CTRL_PRESAVE, -9},
        {"stop broadcasts the root", CTRL_STOP, {1, 2, 4}, kRoot, false, CTRL_STOP, -9},
        {"tick over IPC answers with the last module", CTRL_TICK, {1, 2, 4}, kCallerData, true, CTRL_TICK, -9},
        {"a led command reaches only id 1", 257, {1}, kCallerData, true, 257, -7},
        {"a command for module 4", 1025, {4}, kCallerData, true, 1025, -9},
        {"a module without handler gives 0", 768, {}, nullptr, true, 0, 0},
        {"no such module gives 0", 1280, {}, nullptr, true, 0, 0},
        {"high bits with id 0 are broadcast whole", 65545, {1, 2, 4}, kCallerData, true, 65545, -9},
        {"id bits past 255 wrap to the module", 0x10100, {1}, kCallerData, true, 0x10100, -7},
    };
    for (const DispatchCase &c : cases) {
        SCOPED_TRACE(c.what);
        reset_recording();
        // Set after reset_recording, so that they hold for this row whatever the reset clears.
        answers[1] = -7;
        answers[2] = -8;
        answers[4] = -9;
        EXPECT_EQ(control_entry(c.type, kCallerData, 7, 8), c.result);
        // Stops here on a wrong count, so the loop below never reads past the recorded deliveries.
        ASSERT_EQ(deliveries.size(), c.reached.size());
        for (size_t i = 0; i < c.reached.size(); ++i) {
            EXPECT_EQ(deliveries[i].module, c.reached[i]);
            EXPECT_EQ(deliveries[i].type, c.type_seen);
            EXPECT_EQ(deliveries[i].data, c.data_seen);
            EXPECT_EQ(deliveries[i].arg2, c.caller_ints ? 7 : 0);
            EXPECT_EQ(deliveries[i].arg3, c.caller_ints ? 8 : 0);
        }
    }
}

// A failure in modules 1 and 2 neither stops the broadcast nor shows in its result: -1, -1, 0
// gives 0. Only when module 4 fails does the caller see -1.
TEST_F(Dispatch, BroadcastGivesLastResultAndGoesOnPastFailures)
{
    answers[1] = -1;
    answers[2] = -1;
    answers[4] = 0;
    EXPECT_EQ(control_dispatch(CTRL_TICK, nullptr, 0, 0), 0);
    EXPECT_EQ(deliveries.size(), 3u);
    answers[4] = -1;
    EXPECT_EQ(control_dispatch(CTRL_TICK, nullptr, 0, 0), -1);
}

TEST_F(Dispatch, SchemaBuildsTheRootThenAsksEveryModule)
{
    // The caller's data and integers are dropped: modules receive the root to add their sections
    // to, and 0.
    EXPECT_EQ(control_entry(CTRL_SCHEMA, kCallerData, 7, 8), -9);
    auto added = tavrin_fake::calls_named("txt_head_add");
    ASSERT_FALSE(added.empty());
    // The first section added must be the root, since the modules are handed it afterwards.
    EXPECT_EQ(added.front().text, "orvane_parame");
    ASSERT_EQ(deliveries.size(), 3u);
    for (const delivery &d : deliveries) {
        EXPECT_EQ(d.type, static_cast<uint32_t>(CTRL_SCHEMA));
        EXPECT_EQ(d.data, kRoot);
        EXPECT_EQ(d.arg2, 0);
    }
}

TEST_F(Dispatch, SchemaWithoutRootSectionAsksNobody)
{
    // With the root section missing there is nothing to attach to, so the call fails before any
    // module is asked.
    tavrin_fake::script("txt_head_add", [](tavrin_fake::fake_call &) { return 0; });
    EXPECT_EQ(control_entry(CTRL_SCHEMA, nullptr, 0, 0), -1);
    EXPECT_TRUE(deliveries.empty());
}

TEST_F(Dispatch, LoadWithoutFileGivesDefaultsThenLoadedAndReturnsZero)
{
    tavrin_fake::fail("load_openparamefile", 0);
    // A missing file is not an error: the result is 0 although the last module answered -9.
    EXPECT_EQ(control_entry(CTRL_LOAD, kCallerData, 7, 8), 0);
    std::vector<uint32_t> types;
    for (const delivery &d : deliveries) {
        types.push_back(d.type);
        EXPECT_EQ(d.data, nullptr);
    }
    // The two broadcasts do not interleave: all three modules have their defaults before the first
    // is told that loading is done.
    EXPECT_EQ(types, (std::vector<uint32_t>{CTRL_DEFAULTS, CTRL_DEFAULTS, CTRL_DEFAULTS,
                                            CTRL_LOADED, CTRL_LOADED, CTRL_LOADED}));
}

TEST_F(Dispatch, SaveRunsPresaveAndReportsTheFailure)
{
    config_dirty = 5;
    tavrin_fake::fail("save_openparamefile", 0);
    EXPECT_EQ(control_entry(CTRL_SAVE, kCallerData, 7, 8), -1);
    // The count is cleared even though the save failed, so the -1 is the only sign of the failure.
    EXPECT_EQ(config_dirty, 0);
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[0].type, static_cast<uint32_t>(CTRL_PRESAVE));
    EXPECT_EQ(deliveries[0].data, nullptr);
    EXPECT_EQ(tavrin_fake::calls_named("save_param").size(), 1u);
}

TEST(ModuleTable, LookupByPositionAndId)
{
    // Positions run from 0 to 3 and ids from 1 to 4, so id 3 sits at position 2. Values just
    // outside either range give null. Id 3 is found although its module has no handler.
    EXPECT_EQ(module_at(-1), nullptr);
    EXPECT_EQ(module_at(4), nullptr);
    ASSERT_NE(module_at(3), nullptr);
    EXPECT_EQ(module_at(3)->id, 4);
    EXPECT_EQ(module_by_id(3), module_at(2));
    EXPECT_EQ(module_by_id(0), nullptr);
    EXPECT_EQ(module_by_id(5), nullptr);
}

} // namespace
