// Reading parameter files: malformed files are refused without touching any
// record, every key type survives a save and a read, and files of another
// shape (older, newer) load.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "fixture.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"

namespace {

const std::string kPath = "/app/param-read/config";

// Each test starts with the tree registered over record_ itself: a save takes its values from
// there and a load stores into it, so tests change and check the record directly.
class ParamRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        tavrin_fake::record(false);
        ASSERT_TRUE(fixture::build(&root_, &record_));
        // Filled only after build, which zeroes the record. With zeros in it, a reader that
        // cleared fields could pass the checks that nothing changed.
        record_ = fixture::filled(7);
    }

    txt_list root_{};
    fixture::Record record_{};
};

struct Malformed {
    const char *what;
    std::string text;
    int result;
    int line; // where the reason points, 0 = no line
};

// `count` lines "BEFORE<n>AFTER", n from 0 to count - 1.
std::string numbered_lines(const std::string &before, const std::string &after, int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += before + std::to_string(i) + after + "\n";
    return lines;
}

TEST_F(ParamRead, MalformedFilesAreRefusedAndChangeNothing)
{
    const Malformed cases[] = {
        {"text one byte too long", "[settings]\nname=\"0123456789abcdef\"\n", -5, 2},
        {"text without quotes", "[settings]\nname=plain\n", -5, 2},
        {"unknown escape", "[settings]\nname=\"a\\q\"\n", -5, 2},
        {"escaped NUL", "[settings]\nname=\"a\\x00b\"\n", -5, 2},
        {"quote inside a text", "[settings]\nname=\"a\"b\"\n", -5, 2},
        {"integer above range", "[settings]\nlevel=2147483648\n", -5, 2},
        {"integer below range", "[settings]\nlevel=-2147483649\n", -5, 2},
        {"integer with junk", "[settings]\nlevel=12abc\n", -5, 2},
        {"comment after a value", "[settings]\nlevel=1 # one\n", -5, 2},
        {"address part above 255", "[settings]\nlan=192.168.0.256\n", -5, 2},
        {"address of three parts", "[settings]\nlan=10.0.1\n", -5, 2},
        {"hour 24", "[settings]\nwindow.start=24:00\n", -5, 2},
        {"day given twice", "[settings]\nwindow.days=mon,mon\n", -5, 2},
        {"unknown day", "[settings]\nwindow.days=monday\n", -5, 2},
        {"switch neither yes nor no", "[settings]\nwindow.enabled=1\n", -5, 2},
        {"element past the count", "[settings]\nlevel=1\n\n[settings/items 3]\nid=1\n", -6, 4},
        {"element of a one-element section", "[settings 1]\n", -6, 1},
        {"element of a section without elements", "[root 0]\n", -6, 1},
        {"section twice", "[settings]\nlevel=1\n[settings]\n", -7, 3},
        {"element 0 twice", "[settings]\n[settings 0]\n", -7, 2},
        {"key twice", "[settings]\nlevel=1\nlevel=2\n", -7, 3},
        {"key twice in an unknown section", "[later]\nx=1\nx=2\n", -7, 3},
        // what was named is remembered however much a file names
        {"key twice after 500 others", "[later]\n" + numbered_lines("k", "=1", 500) + "k7=2\n", -7, 502},
        {"section twice after 500 others", numbered_lines("[later", "]", 500) + "[later7]\n", -7, 501},
        {"element twice after 500 others", "[settings]\n" + numbered_lines("[later ", "]", 500) + "[settings 0]\n", -7, 502},
        {"key before any section", "level=1\n[settings]\n", -4, 1},
        {"line without =", "[settings]\njust words\n", -4, 2},
        {"unclosed header", "[settings\nlevel=1\n", -4, 1},
        {"space in a key name", "[settings]\nthe level=1\n", -4, 2},
        {"NUL byte", std::string("[settings]\nname=\"a\0b\"\n", 22), -3, 2},
        {"executable junk", std::string("\x7f"
                                        "ELF\x01\x01\x01\0\0\0",
                                        10),
         -3, 1},
        {"broken UTF-8", "[settings]\nname=\"\xff\xfe\"\n", -3, 2},
        {"bare carriage return", "[settings]\rlevel=1\n", -3, 1},
    };
    const fixture::Record before = record_;
    for (const Malformed &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::write_file(kPath, c.text);
        EXPECT_EQ(fixture::load(kPath, &root_), c.result);
        EXPECT_EQ(std::memcmp(&record_, &before, sizeof before), 0) << "a record changed";
        const std::string why = tavrin_host::param_last_error();
        if (c.line) {
            EXPECT_EQ(why.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << why;
        }
    }
}

TEST_F(ParamRead, RefusesAFileLargerThanOneMebibyte)
{
    // The header's 11 bytes, 1048576 of '#' and a newline make 1048588, 12 over the limit. The
    // long line is a comment, so its content gives no other ground for refusal.
    fixture::write_file(kPath, "[settings]\n" + std::string(1024 * 1024, '#') + "\n");
    EXPECT_EQ(fixture::load(kPath, &root_), -2);
}

TEST_F(ParamRead, EveryKeyTypeSurvivesSaveAndRead)
{
    fixture::Record &r = record_;
    // Eleven characters and the NUL fit the 16 bytes. The lone \xff is not UTF-8, which the reader
    // refuses when raw, so it has to be written as an escape.
    std::strcpy(r.settings.name, "a\"b\\c\nd\te\x01\xff");
    std::memcpy(r.settings.lan, "\xff\xff\xff\xff", 4);
    r.settings.level = INT_MIN;
    r.settings.window = time_union{1, 0x7f, 0, 0, 23, 59, {}};
    r.items[0].id = INT_MAX;
    std::strcpy(r.items[0].label, "Grüße"); // 7 bytes of UTF-8, the field's limit
    // Bit 0 of the mask is Sunday and bit 6 Saturday, so 0x41 is written as sun,sat. The window
    // runs past midnight, from 23:00 to 7:00.
    r.items[0].a = time_union{1, 0x41, 23, 0, 7, 0, {}};
    r.items[1].id = 0;
    r.items[1].label[0] = '\0';
    r.items[1].b = time_union{0, 0, 0, 0, 0, 0, {}};
    std::memcpy(r.items[2].label, "1234567", 8);
    const fixture::Record saved = r;
    ASSERT_EQ(fixture::save(kPath, &root_), 0);

    const std::string text = fixture::read_file(kPath);
    // Each line is looked for anywhere in the file, so its section and order are not checked. An
    // item's window a is stored under "window", b under "window2".
    for (const char *line : {"[settings]\n", "name=\"a\\\"b\\\\c\\nd\\te\\x01\\xff\"\n", "lan=255.255.255.255\n",
                             "level=-2147483648\n", "window.enabled=yes\n",
                             "window.days=sun,mon,tue,wed,thu,fri,sat\n", "window.end=23:59\n",
                             "[settings/items 0]\n", "id=2147483647\n", "label=\"Grüße\"\n",
                             "window.days=sun,sat\n", "window.start=23:00\n", "[settings/items 1]\n",
                             "label=\"\"\n", "window2.enabled=no\n", "window2.days=none\n", "[settings/items 2]\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n"
                                                      << text;

    // Building again zeroes the record, so the saved values can come back only from the file.
    ASSERT_TRUE(fixture::build(&root_, &record_));
    record_.settings.not_stored = 99;
    ASSERT_EQ(fixture::load(kPath, &root_), 0) << tavrin_host::param_last_error();
    EXPECT_TRUE(fixture::same_stored(record_, saved));
    EXPECT_EQ(record_.settings.not_stored, 99);
    EXPECT_EQ(record_.guard_front, fixture::kGuard);
    EXPECT_EQ(record_.guard_back, fixture::kGuard);
}

TEST_F(ParamRead, WhatTheWriterCannotStoreFaithfullyStillReadsBack)
{
    std::memset(record_.settings.name, 'x', sizeof record_.settings.name); // no NUL
    // The reader refuses hour 24, so out-of-range times must already be limited when written: hour
    // 30 becomes 23, minute 75 becomes 59.
    record_.items[0].a.start_hour = 30;
    record_.items[0].a.end_min = 75;
    ASSERT_EQ(fixture::save(kPath, &root_), 0);
    ASSERT_EQ(fixture::load(kPath, &root_), 0) << tavrin_host::param_last_error();
    EXPECT_EQ(std::string(record_.settings.name), std::string(15, 'x'));
    EXPECT_EQ(record_.items[0].a.start_hour, 23);
    EXPECT_EQ(record_.items[0].a.end_min, 59);
}

TEST_F(ParamRead, WhatTheFileLacksKeepsItsValueAndUnknownLinesAreIgnored)
{
    const fixture::Record before = record_;
    // Spaces around headers, = and commas are accepted, and so is a carriage return before a
    // newline, though a bare one is refused. Unknown keys and sections are skipped, even with an
    // empty value.
    fixture::write_file(kPath,
                        "# edited by hand\n"
                        "  [settings]  \n"
                        "level = 5\r\n"
                        "future=\"from a later version\"\n"
                        "[settings/gadget 4]\n"
                        "mode=3\n"
                        "[elsewhere/deeper]\n"
                        "x=\n"
                        "[settings/items 1]\n"
                        "window2.days = sat , sun\n");
    ASSERT_EQ(fixture::load(kPath, &root_), 0) << tavrin_host::param_last_error();
    fixture::Record expected = before;
    expected.settings.level = 5;
    // The days stand as sat, sun in the file, but only set bits: 6 and 0 make 0x41.
    expected.items[1].b.week_mask = 0x41;
    EXPECT_EQ(std::memcmp(&record_, &expected, sizeof expected), 0);
}

TEST_F(ParamRead, AFileFromBeforeASectionExistedLoads)
{
    // The older program had no "items" and no window in "settings".
    fixture::Record old_record{};
    txt_list old_root{};
    txt_head *s = txt_head_add(&old_root, &old_record, "settings", 1, sizeof(fixture::Settings));
    ASSERT_NE(s, nullptr);
    // Key offsets count from the start of Settings, which lies behind guard_front in the record;
    // data_offset bridges that gap.
    s->data_offset = offsetof(fixture::Record, settings);
    ASSERT_EQ(txt_add(&s->keys, "level", 4, TXT_TYPE_INT, offsetof(fixture::Settings, level)), 0);
    old_record.settings.level = 42;
    ASSERT_EQ(fixture::save(kPath, &old_root), 0);

    const fixture::Record before = record_;
    ASSERT_EQ(fixture::load(kPath, &root_), 0) << tavrin_host::param_last_error();
    fixture::Record expected = before;
    expected.settings.level = 42;
    EXPECT_EQ(std::memcmp(&record_, &expected, sizeof expected), 0);
}

TEST_F(ParamRead, ReportsItselfToTheTestDouble)
{
    // An armed failure serves one call: the first load gets -9, the next finds no stream and gives
    // -100, and the third reads the same file normally.
    tavrin_fake::fail("txt_read_parame", -9);
    fixture::write_file(kPath, "[settings]\nlevel=1\n");
    EXPECT_EQ(fixture::load(kPath, &root_), -9);
    tavrin_fake::fail("load_openparamefile", 0);
    EXPECT_EQ(fixture::load(kPath, &root_), -100);
    EXPECT_EQ(fixture::load(kPath, &root_), 0);
    EXPECT_EQ(record_.settings.level, 1);
}

TEST(ParamOpen, OnlyRegularFilesOpen)
{
    EXPECT_EQ(load_openparamefile("/app/no-such-file"), nullptr);
    // On Linux fopen can open a directory for reading, so an open that succeeds is not enough to
    // accept the path.
    EXPECT_EQ(load_openparamefile("/app"), nullptr);
    EXPECT_EQ(load_openparamefile(nullptr), nullptr);
}

TEST(ParamOpen, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const char *fifo = "/app/param-fifo";
    unlink(fifo);
    ASSERT_EQ(mkfifo(fifo, 0600), 0);
    // In a child: opening a FIFO for reading in the usual way waits for a
    // writer that never comes, and the alarm ends the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The alarm's default action kills the child, so a hang shows as an end by signal and
        // WIFEXITED is false.
        alarm(10);
        FILE *stream = load_openparamefile(fifo);
        // _exit skips the exit handlers and buffered output that fork copied from the parent. The
        // status carries the verdict, as a failed expectation in the child would not reach the
        // parent.
        _exit(stream == nullptr ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the open hung on the FIFO";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a FIFO is not a parameter file";
    unlink(fifo);
}

} // namespace
