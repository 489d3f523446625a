// The administrator password against scripted login entries and against the
// simulated account store. Failure messages compare lengths and byte
// equality, never the password text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "account_fixture.h"
#include "assist.h"
#include "sim/system_store.h"
#include "tavrin_host_system.h"

namespace {

using namespace account_fixture;

// Both resets are needed: one drops scripted answers and recorded calls, the other empties the
// simulated account store. Tests that call serve_entries replace the store's read with a script;
// the others go through the store itself.
class LoginPasswd : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        tavrin_host::system_reset();
    }
};

TEST_F(LoginPasswd, ChangesOnlyTheAdministratorEntryAndHandsItOnWhole)
{
    // "admin2" and "Admin" stand near the real name on purpose. A prefix match or a comparison
    // that ignores case could pick the wrong entry.
    const auto entries = five_with_admin_third();
    serve_entries(entries);
    // Scripting a result of 0 makes the change succeed without touching the store, while the entry
    // handed over is still recorded.
    tavrin_fake::fail("mod_login_config", 0);
    ASSERT_EQ(set_login_passwd("n3w-Pass"), 0);

    const auto mods = tavrin_fake::calls_named("mod_login_config");
    ASSERT_EQ(mods.size(), 1u);
    ASSERT_EQ(mods[0].data.size(), sizeof(login_entry));
    login_entry handed;
    std::memcpy(&handed, mods[0].data.data(), sizeof handed);
    login_entry expected = entries[2];
    // The field is cleared before the 8 new bytes go in, so the rest of the old, longer password
    // must be gone from the entry as well.
    std::memset(expected.passwd, 0, sizeof expected.passwd);
    std::memcpy(expected.passwd, "n3w-Pass", 8);
    EXPECT_TRUE(same_bytes(&handed, &expected, sizeof handed)) << "only the password field may differ";
}

TEST_F(LoginPasswd, TheOtherStoredEntriesStayByteIdentical)
{
    // The order of creation fixes the indexes: admin becomes entry 2, the one that the loop below
    // skips.
    for (const char *name : {"guest", "operator", "admin", "admin2", "Admin"})
        ASSERT_TRUE(tavrin_host::account_set(name, std::string("pw-of-") + name));
    tavrin_sim::account_store before;
    tavrin_sim::accounts_load(before);
    ASSERT_EQ(set_login_passwd(SECRET), 0);
    tavrin_sim::account_store after;
    tavrin_sim::accounts_load(after);

    ASSERT_EQ(after.count, 5);
    for (int i = 0; i < 5; ++i) {
        if (i == 2)
            continue;
        EXPECT_TRUE(same_bytes(&before.entries[i], &after.entries[i], sizeof(login_entry))) << "entry " << i;
    }
    // In the changed entry itself, the platform's bytes before and after the password have to
    // survive as well.
    EXPECT_TRUE(same_bytes(before.entries[2].reserved_0, after.entries[2].reserved_0, 37));
    EXPECT_TRUE(same_bytes(before.entries[2].reserved_102, after.entries[2].reserved_102, 6));
    EXPECT_TRUE(tavrin_host::account_password_is("admin", SECRET));
    EXPECT_TRUE(tavrin_host::account_password_is("Admin", "pw-of-Admin"));

    struct stat st {};
    ASSERT_EQ(stat("/app/sim/system/accounts", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Both snapshots hold passwords in plain form, so they are wiped once the comparisons are
    // done.
    tavrin_sim::accounts_wipe(before);
    tavrin_sim::accounts_wipe(after);
}

TEST_F(LoginPasswd, Failures)
{
    // A count of 0 or less gives -2 and a list without "admin" gives -3, for both calls. Only the
    // refused change separates them: setting gives -4, while reading still succeeds because it
    // changes nothing.
    const struct {
        const char *what;
        std::vector<login_entry> entries;
        int count;
        int mod_result;
        int set_result;
        int get_result;
    } cases[] = {
        {"\"Admin\" is not the administrator", {entry("Admin", "x", 1)}, 1, 0, -3, -3},
        {"no entries", {}, 0, 0, -2, -2},
        {"a negative count", {}, -1, 0, -2, -2},
        {"the platform refuses the change", {entry("admin", "x", 1)}, 1, -9, -4, 0},
        // A count above the area's 20 entries: the scan stays inside it.
        {"a count of 25 without an administrator", {entry("root", "x", 1)}, 25, 0, -3, -3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // serve_entries answers every call, so the previous row's script has to be removed first.
        tavrin_fake::reset();
        serve_entries(c.entries, c.count);
        tavrin_fake::fail("mod_login_config", c.mod_result);
        EXPECT_EQ(set_login_passwd("whatever"), c.set_result);
        // Nothing but the read and, when an administrator was found, the one change.
        for (const auto &call : tavrin_fake::calls())
            EXPECT_TRUE(call.name == "get_login_config" || call.name == "mod_login_config") << call.name;
        // The -4 row is the one where an administrator is found, so it alone may reach the change
        // call.
        EXPECT_EQ(tavrin_fake::calls_named("mod_login_config").size(), c.set_result == -4 ? 1u : 0u);

        char buf[16];
        // The marker shows whether a failed read touched the caller's buffer, even by writing an
        // empty string.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(get_login_passwd(buf, sizeof buf), c.get_result);
        if (c.get_result != 0) {
            EXPECT_EQ(buf[0], '#') << "nothing written on failure";
        }
    }
    // The calls of the last row are dropped, so that the empty list below speaks for the bad
    // arguments alone.
    tavrin_fake::clear_calls();
    EXPECT_EQ(set_login_passwd(nullptr), -1);
    char buf[4];
    EXPECT_EQ(get_login_passwd(nullptr, 4), -1);
    EXPECT_EQ(get_login_passwd(buf, 0), -1);
    EXPECT_EQ(get_login_passwd(buf, -5), -1);
    EXPECT_TRUE(tavrin_fake::calls().empty()) << "a bad argument calls nothing";
}

TEST_F(LoginPasswd, ASeventyCharacterPasswordIsStoredAsItsFirstSixtyFour)
{
    serve_entries({entry("admin", "old", 1)});
    tavrin_fake::fail("mod_login_config", 0);
    const std::string long_one(70, 'p');
    // The tail uses another letter, so a copy of the wrong part would show: 64 times 'p' must be
    // kept and all six 'Q' dropped.
    ASSERT_EQ(set_login_passwd((long_one.substr(0, 64) + "QQQQQQ").c_str()), 0);
    const auto mods = tavrin_fake::calls_named("mod_login_config");
    ASSERT_EQ(mods.size(), 1u);
    const auto *handed = reinterpret_cast<const login_entry *>(mods[0].data.data());
    EXPECT_EQ(strnlen(handed->passwd, sizeof handed->passwd), 64u);
    EXPECT_TRUE(same_bytes(handed->passwd, long_one.data(), 64));
    // Byte 101 is the last of the 65-byte password field. It stays zero, so a stored password
    // always ends with a NUL.
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(handed)[101], 0);
}

TEST_F(LoginPasswd, ReadsWithinTheBufferAndWithinTheField)
{
    login_entry unterminated = entry("admin", "", 1);
    // The bytes that follow this field in the entry are not zero either, so a read that relied on
    // finding a NUL would run past 65 characters.
    std::memset(unterminated.passwd, 'z', sizeof unterminated.passwd); // 65 bytes, no NUL
    // The expected length is the smaller of size - 1 and the length within the field: size 8 gives
    // 7 of the 10 characters, size 64 gives all 10, and size 100 stops at the field's 65.
    const struct {
        const char *what;
        login_entry admin;
        int size;
        size_t length;
    } cases[] = {
        {"size 1", entry("admin", "abcdefghij", 1), 1, 0},
        {"size 8", entry("admin", "abcdefghij", 1), 8, 7},
        {"room to spare", entry("admin", "abcdefghij", 1), 64, 10},
        {"no NUL in the field", unterminated, 100, 65},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        tavrin_fake::reset();
        serve_entries({c.admin, entry("later", "after", 2)});
        char buf[100];
        std::memset(buf, '#', sizeof buf);
        ASSERT_EQ(get_login_passwd(buf, c.size), 0);
        EXPECT_EQ(std::strlen(buf), c.length);
        EXPECT_TRUE(same_bytes(buf, c.admin.passwd, c.length));
        // The marker right after the NUL must survive, so the rest of the buffer may not be padded
        // with zeros.
        EXPECT_EQ(buf[c.length + 1], '#') << "nothing after the NUL";
    }
}

TEST_F(LoginPasswd, ThePasswordReachesNoConsoleLine)
{
    ASSERT_TRUE(tavrin_host::account_set("admin", "first"));
    ASSERT_EQ(set_login_passwd(SECRET), 0);
    // 66 bytes hold the longest possible result, 65 characters and a NUL.
    char buf[66] = {};
    ASSERT_EQ(get_login_passwd(buf, sizeof buf), 0);
    EXPECT_EQ(std::strcmp(buf, SECRET), 0);
    // The console is searched after both a change and a read, so a line printed by either call
    // would be found.
    EXPECT_EQ(tavrin_fake::console().find(SECRET), std::string::npos);
    for (const std::string &name : tavrin_host::account_names())
        EXPECT_EQ(name.find(SECRET), std::string::npos);
}

} // namespace
