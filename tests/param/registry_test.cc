// Registering sections and keys: what is refused, full pools, and rebuilding
// a list as often as the daemon's schema request comes.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "tavrin_fake.h"

namespace {

// The arguments of one txt_add call that must fail. null_list replaces the section's key list with
// a null pointer; the other fields are passed on as they are.
struct KeyCase {
    const char *what;
    bool null_list;
    const char *name;
    uint32_t width;
    uint32_t type;
    uint32_t offset;
};

TEST(ParamRegistry, RefusesBadKeys)
{
    tavrin_fake::reset();
    uint8_t record[16] = {};
    txt_list root{};
    txt_head *s = txt_head_add(&root, record, "s", 1, sizeof record);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(txt_add(&s->keys, "taken", 4, TXT_TYPE_INT, 0), 0);
    // Each row has one thing wrong, so that no other check can refuse it first. The element has 16
    // bytes: a 4-byte integer at offset 13 would end at 17, and so would a text of 17 bytes at 0.
    // The taken name uses offset 4, free of the first key, so the name alone is the clash.
    const KeyCase cases[] = {
        {"null list", true, "k", 4, TXT_TYPE_INT, 0},
        {"null name", false, nullptr, 4, TXT_TYPE_INT, 0},
        {"unknown type", false, "k", 4, 3, 0},
        {"integer of 8 bytes", false, "k", 8, TXT_TYPE_INT, 0},
        {"address of 2 bytes", false, "k", 2, TXT_TYPE_IPV4, 0},
        {"text of 0 bytes", false, "k", 0, TXT_TYPE_TEXT, 0},
        {"empty name", false, "", 4, TXT_TYPE_INT, 0},
        {"name with a space", false, "a b", 4, TXT_TYPE_INT, 0},
        {"name with =", false, "a=b", 4, TXT_TYPE_INT, 0},
        {"name of 32 bytes", false, "k234567890123456789012345678901x", 4, TXT_TYPE_INT, 0},
        {"name taken", false, "taken", 4, TXT_TYPE_INT, 4},
        {"past the element", false, "k", 4, TXT_TYPE_INT, 13},
        {"text past the element", false, "k", 17, TXT_TYPE_TEXT, 0},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(txt_add(c.null_list ? nullptr : &s->keys, c.name, c.width, c.type, c.offset), 0);
    }
    // The refused calls left nothing behind; the one key is "taken" from the setup.
    EXPECT_EQ(s->keys.count, 1u);
    time_union w{};
    EXPECT_LT(igd_time_union_param_init(&s->keys, &w, 0), 0) << "40 bytes do not fit in 16";
    EXPECT_LT(igd_time_union_param_init(&s->keys, nullptr, 0), 0);
    EXPECT_LT(igd_time_union_param_init(nullptr, &w, 0), 0);
}

TEST(ParamRegistry, RefusesBadSections)
{
    tavrin_fake::reset();
    uint8_t record[8] = {};
    txt_list root{};
    // A section with no elements may go without a record. It stays registered as the sibling whose
    // name the later "empty" repeats, and it is the one entry counted at the end.
    ASSERT_NE(txt_head_add(&root, nullptr, "empty", 0, 0), nullptr);
    EXPECT_EQ(txt_head_add(nullptr, record, "a", 1, 8), nullptr);
    EXPECT_EQ(txt_head_add(&root, record, nullptr, 1, 8), nullptr);
    EXPECT_EQ(txt_head_add(&root, nullptr, "a", 1, 8), nullptr) << "elements need a record";
    EXPECT_EQ(txt_head_add(&root, record, "a/b", 1, 8), nullptr);
    EXPECT_EQ(txt_head_add(&root, record, "a]", 1, 8), nullptr);
    EXPECT_EQ(txt_head_add(&root, record, "empty", 1, 8), nullptr) << "a sibling has the name";
    // 0x10000 elements of 0x10000 bytes make 2^32 bytes, which wraps to 0 in 32 bits. A size check
    // done in that width would let the section through.
    EXPECT_EQ(txt_head_add(&root, record, "huge", 0x10000, 0x10000), nullptr);
    EXPECT_EQ(root.count, 1u);
}

TEST(ParamRegistry, FullPoolsRefuseAndAnEmptiedListGivesItsEntriesBack)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    uint8_t record[4] = {};
    txt_list root{};
    int sections = 0;
    // The loop ends at the first refusal, so it relies on the pool having an end. The names
    // differ, which leaves a full pool as the reason for the null.
    while (txt_head_add(&root, record, ("s" + std::to_string(sections)).c_str(), 1, 4))
        ++sections;
    EXPECT_GT(sections, 100);
    EXPECT_EQ(root.count, static_cast<uint32_t>(sections));

    txt_list keys{};
    int added = 0;
    // These keys belong to no section and share offset 0: keys may overlap, and only their names
    // have to differ. The loop uses up the pool that the window below would need.
    while (txt_add(&keys, ("k" + std::to_string(added)).c_str(), 4, TXT_TYPE_INT, 0) == 0)
        ++added;
    EXPECT_GT(added, 1000);
    time_union w{};
    txt_list other{};
    EXPECT_LT(igd_time_union_param_init(&other, &w, 0), 0);
    EXPECT_EQ(other.count, 0u) << "no window is added in part";

    // A list is given up by overwriting it with an empty one; there is no call that frees its
    // entries. The next add has to find that the old entries belong to no list and take one of
    // them.
    keys = txt_list{};
    EXPECT_EQ(txt_add(&keys, "again", 4, TXT_TYPE_INT, 0), 0);
    root = txt_list{};
    EXPECT_NE(txt_head_add(&root, record, "again", 1, 4), nullptr);
}

TEST(ParamRegistry, RebuildingTheTreeNeverFillsThePools)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    txt_list root{};
    fixture::Record record{};
    // Each build reuses the same root and record, so the entries of the build before must become
    // free again. One that stayed taken each time would add up over 2000 rounds.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(fixture::build(&root, &record)) << "rebuild " << i;
    // A save, a rebuild and a load follow, to show that the tree left after so many rebuilds still
    // reaches the right fields and is not merely accepted.
    record = fixture::filled(3);
    const fixture::Record saved = record;
    ASSERT_EQ(fixture::save("/app/rebuild/config", &root), 0);
    ASSERT_TRUE(fixture::build(&root, &record));
    ASSERT_EQ(fixture::load("/app/rebuild/config", &root), 0);
    EXPECT_TRUE(fixture::same_stored(record, saved));
}

TEST(ParamRegistry, ReportsItselfToTheTestDouble)
{
    tavrin_fake::reset();
    uint8_t record[8] = {};
    txt_list root{};
    tavrin_fake::fail("txt_head_add", 0);
    EXPECT_EQ(txt_head_add(&root, record, "a", 1, 8), nullptr);
    txt_head *s = txt_head_add(&root, record, "a", 1, 8);
    ASSERT_NE(s, nullptr);
    tavrin_fake::fail("txt_add", -3);
    EXPECT_EQ(txt_add(&s->keys, "k", 4, TXT_TYPE_INT, 0), -3);
    // The call made to fail is noted as well, hence two entries. The second holds the section name
    // as text, and the element count and size, 1 and 8, as numbers.
    const auto calls = tavrin_fake::calls_named("txt_head_add");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text, "a");
    EXPECT_EQ(calls[1].ints, (std::vector<long long>{1, 8}));
}

} // namespace
