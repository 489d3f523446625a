// How get_ass_wisp_bssid reads the WISP service's configuration file: one
// table of small files written straight into this sandbox's /app, what is
// not a regular file, the bound on what is read, and a seeded loop of random
// and cut files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "assist.h"
#include "services/wisp.h"
#include "wisp_config.h"

namespace {

// Fills output buffers before a call. A byte that still holds it afterwards was left alone, and no
// BSSID expected in these tests contains it.
constexpr uint8_t PATTERN = 0xA5;

// The parent comes first because mkdir makes one level at a time. The results are ignored, since
// the directories may exist from an earlier test.
void make_config_dir()
{
    mkdir("/app/app_config", 0700);
    mkdir("/app/app_config/igd_wisp", 0700);
}

void write_config(const std::string &content)
{
    make_config_dir();
    // Opening over a leftover would write through a link to its target, or wait for a reader on a
    // FIFO. Removing it first always gives a new regular file.
    std::remove(WISP_CONFIG_PATH); // whatever an earlier case left there
    FILE *out = std::fopen(WISP_CONFIG_PATH, "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), out), content.size());
    std::fclose(out);
}

std::string hex(const uint8_t *b)
{
    // Six pairs of digits, five colons and the closing NUL make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

const std::string long_run(size_t n) { return std::string(n, 'x'); }

TEST(WispConfigReader, TableOfFiles)
{
    // 17 + 23 = 40 and 17 + 83 = 100 characters. Both begin with a valid BSSID, so a reader that
    // looked at the first 17 characters alone would wrongly accept them.
    const std::string value40 = "00:11:22:33:44:55" + std::string(23, '0');
    const std::string value100 = "00:11:22:33:44:55" + std::string(83, 'f');
    const struct {
        const char *name;
        // A std::string, so that a content can hold a NUL. That row gives its length, 37 = 10 + 1
        // + 26, because construction from a plain literal would stop at the NUL.
        std::string content;
        // -3 when the last enable read is not 1 or none was read, -4 when enabled but no BSSID
        // value was found, -5 when the value is not six bytes of one or two hexadecimal digits.
        // Not enabled comes first: enable without digits gives -3 although a good BSSID follows.
        // An enable of 4294967297 must also give -3, though its low 32 bits are 1.
        int result;
        // Long lines are taken in pieces of 1023 characters, and a marker is not found across two
        // of them. In the row with the cut marker, "enable=1;;" is 10 characters and the run 1010,
        // so "bss" fills the first piece and "id=" starts the next: the result is -4.
        const char *bssid; // when result is 0
    } cases[] = {
        {"one line with both items", "enable=1;;bssid=00:11:22:aa:bb:cc;;\n", 0, "00:11:22:aa:bb:cc"},
        {"items on lines of their own", "enable=1;;\nbssid=00:11:22:aa:bb:cc;;\n", 0, "00:11:22:aa:bb:cc"},
        {"bssid before enable on its line", "bssid=0a:0b:0c:0d:0e:0f;;enable=1;;\n", 0, "0a:0b:0c:0d:0e:0f"},
        {"reading stops at the BSSID line", "bssid=00:11:22:33:44:55;;\nenable=1;;\n", -3, nullptr},
        {"empty BSSID", "enable=1;;bssid=;;\n", -4, nullptr},
        {"no BSSID", "enable=1;;\n", -4, nullptr},
        {"BSSID without ;; is skipped",
         "enable=1;;\nbssid=00:11:22:33:44:55\nbssid=66:77:88:99:aa:bb;;\n", 0, "66:77:88:99:aa:bb"},
        {"enable=2", "enable=2;;bssid=00:11:22:33:44:55;;\n", -3, nullptr},
        {"enable=01", "enable=01;;bssid=00:11:22:33:44:55;;\n", 0, "00:11:22:33:44:55"},
        {"blanks and a sign", "enable= \t+1;;bssid=00:11:22:33:44:55;;\n", 0, "00:11:22:33:44:55"},
        {"digits up to another character", "enable=1x;;bssid=00:11:22:33:44:55;;\n", 0, "00:11:22:33:44:55"},
        {"enable=-1", "enable=-1;;bssid=00:11:22:33:44:55;;\n", -3, nullptr},
        {"enable without digits", "enable=;;bssid=00:11:22:33:44:55;;\n", -3, nullptr},
        {"the last enable read counts", "enable=1;;\nenable=0;;\nbssid=00:11:22:33:44:55;;\n", -3, nullptr},
        {"huge enable", "enable=99999999999999999999999999999;;bssid=00:11:22:33:44:55;;\n", -3, nullptr},
        {"enable of 2^32 + 1", "enable=4294967297;;bssid=00:11:22:33:44:55;;\n", -3, nullptr},
        {"longer names end in the markers", "wisp_enable=1;;ap_bssid=de:ad:be:ef:00:01;;\n", 0,
         "de:ad:be:ef:00:01"},
        {"the first marker of a line counts", "enable=1;;bssid=01:02:03:04:05:06;;bssid=aa:aa:aa:aa:aa:aa;;\n", 0,
         "01:02:03:04:05:06"},
        {"one-digit bytes and capitals", "enable=1;;bssid=0:1:2:A:b:C;;\n", 0, "00:01:02:0a:0b:0c"},
        {"not hexadecimal", "enable=1;;bssid=00:11:zz:33:44:55;;\n", -5, nullptr},
        {"five bytes", "enable=1;;bssid=00:11:22:33:44;;\n", -5, nullptr},
        {"seven bytes", "enable=1;;bssid=00:11:22:33:44:55:66;;\n", -5, nullptr},
        {"three digits", "enable=1;;bssid=000:11:22:33:44:55;;\n", -5, nullptr},
        {"dashes", "enable=1;;bssid=00-11-22-33-44-55;;\n", -5, nullptr},
        {"40-character value", "enable=1;;bssid=" + value40 + ";;\n", -5, nullptr},
        {"100-character value", "enable=1;;bssid=" + value100 + ";;\n", -5, nullptr},
        {"3000-character line before the items", long_run(3000) + "\nenable=1;;bssid=00:11:22:33:44:55;;\n", 0,
         "00:11:22:33:44:55"},
        {"items at the end of a 3000-character line",
         "enable=1;;" + long_run(3000) + "bssid=00:11:22:33:44:55;;\n", 0, "00:11:22:33:44:55"},
        {"a marker cut by the 1023-character piece",
         "enable=1;;" + long_run(1023 - 10 - 3) + "bssid=00:11:22:33:44:55;;\n", -4, nullptr},
        {"a NUL ends what is read of its line",
         std::string("enable=1;;\0bssid=00:11:22:33:44:55;;\n", 37) + "bssid=66:77:88:99:aa:bb;;\n", 0,
         "66:77:88:99:aa:bb"},
        {"the last line without a line end", "enable=1;;\nbssid=00:11:22:33:44:55;;", 0, "00:11:22:33:44:55"},
        {"empty file", "", -3, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_config(c.content);
        // Two bytes more than a BSSID, which show a write past the sixth byte.
        uint8_t out[8];
        std::memset(out, PATTERN, sizeof out);
        ASSERT_EQ(get_ass_wisp_bssid(out), c.result);
        if (c.result == 0) {
            EXPECT_EQ(hex(out), c.bssid);
        } else {
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(out[i], PATTERN) << "byte " << i << " changed on failure";
        }
        EXPECT_EQ(out[6], PATTERN);
        EXPECT_EQ(out[7], PATTERN);
    }
}

TEST(WispConfigReader, MissingFileAndNull)
{
    std::remove(WISP_CONFIG_PATH);
    uint8_t out[6];
    std::memset(out, PATTERN, sizeof out);
    EXPECT_EQ(get_ass_wisp_bssid(out), -2);
    for (uint8_t b : out)
        EXPECT_EQ(b, PATTERN);
    // The file is still missing here, so -1 instead of -2 shows that the null pointer is noticed
    // before the file matters.
    EXPECT_EQ(get_ass_wisp_bssid(nullptr), -1);
}

// get_ass_wisp_bssid in a child process, so that a reader that hangs fails
// the test instead of holding it: the child's result and bytes, or false
// when it did not answer within 20 s (it is then killed and collected).
bool bssid_in_child(int *result, uint8_t *out)
{
    // Carries the child's answer back: the result code first, then the six output bytes.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        unsigned char answer[sizeof(int) + 6];
        // The child starts from the caller's bytes, so a call that fails without touching its
        // output sends the same pattern back.
        std::memcpy(answer + sizeof(int), out, 6);
        const int r = get_ass_wisp_bssid(answer + sizeof(int));
        std::memcpy(answer, &r, sizeof r);
        // _exit skips the exit handlers and the buffered output copied from the test program,
        // which would otherwise be printed twice.
        _exit(write(pipe_fds[1], answer, sizeof answer) == static_cast<ssize_t>(sizeof answer) ? 0 : 1);
    }
    // With the parent's copy closed, a child that dies without answering ends the poll at once,
    // and the read then returns 0 bytes instead of the full answer.
    close(pipe_fds[1]);
    unsigned char answer[sizeof(int) + 6];
    pollfd p{pipe_fds[0], POLLIN, 0};
    // The answer is far smaller than what a pipe writes in one piece, so a single read gets it
    // whole or the child counts as not having answered.
    const bool answered = pid > 0 && poll(&p, 1, 20000) == 1 &&
                          read(pipe_fds[0], answer, sizeof answer) == static_cast<ssize_t>(sizeof answer);
    close(pipe_fds[0]);
    if (pid > 0) {
        // A child that hangs must be killed first, or the waitpid below would wait with it. One
        // that has already ended keeps its number until it is collected, so the signal cannot
        // reach another process.
        if (!answered)
            kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    // Without an answer, the caller's result and bytes stay as they were.
    if (answered) {
        std::memcpy(result, answer, sizeof *result);
        std::memcpy(out, answer + sizeof(int), 6);
    }
    return answered;
}

// The path names something other than a regular file: the reader neither
// waits nor reads without end, and refuses it as a file it cannot read.
TEST(WispConfigReader, RefusesAnythingButARegularFile)
{
    const std::string good = "enable=1;;bssid=00:11:22:33:44:55;;\n";
    // The target for the last case: a link is accepted when it leads to a regular file, so what
    // counts is the file at its end.
    const char *const regular = "/app/app_config/igd_wisp/regular";
    make_config_dir();
    {
        FILE *f = std::fopen(regular, "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(good.c_str(), f);
        std::fclose(f);
    }
    int writer = -1; // holds the FIFO open with a good line waiting in it
    const struct {
        const char *name;
        // Puts the object in place at the configuration path just before the call. The functions
        // return nothing because the ASSERT macros inside them need that.
        std::function<void()> make;
        int result;
    } cases[] = {
        {"a FIFO nobody writes to", [] { ASSERT_EQ(mkfifo(WISP_CONFIG_PATH, 0600), 0); }, -2},
        {"a FIFO with a good line in it and its writer still there",
         [&] {
             ASSERT_EQ(mkfifo(WISP_CONFIG_PATH, 0600), 0);
             // Opened for reading and writing, a FIFO on Linux does not wait for another side, and
             // the line written next stays in it while this descriptor is open.
             writer = open(WISP_CONFIG_PATH, O_RDWR | O_CLOEXEC);
             ASSERT_GE(writer, 0);
             ASSERT_EQ(write(writer, good.data(), good.size()), static_cast<ssize_t>(good.size()));
         },
         -2},
        {"a link to /dev/zero", [] { ASSERT_EQ(symlink("/dev/zero", WISP_CONFIG_PATH), 0); }, -2},
        {"a directory", [] { ASSERT_EQ(mkdir(WISP_CONFIG_PATH, 0700), 0); }, -2},
        {"a dangling link", [] { ASSERT_EQ(symlink("/app/nothing-here", WISP_CONFIG_PATH), 0); }, -2},
        {"a link to a regular file is read", [&] { ASSERT_EQ(symlink(regular, WISP_CONFIG_PATH), 0); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // remove also takes away an empty directory, so the directory case does not block the one
        // after it.
        std::remove(WISP_CONFIG_PATH);
        c.make();
        uint8_t out[6];
        std::memset(out, PATTERN, sizeof out);
        // 1 is none of the expected codes, so a call that never answered fails this comparison as
        // well.
        int result = 1;
        EXPECT_TRUE(bssid_in_child(&result, out)) << "get_ass_wisp_bssid did not return within 20 s";
        EXPECT_EQ(result, c.result);
        if (c.result == 0)
            EXPECT_EQ(hex(out), "00:11:22:33:44:55");
        else
            for (uint8_t b : out)
                EXPECT_EQ(b, PATTERN);
        // Closed after the case that opened it and set back to -1, so that later rounds do not
        // close a number that may by then belong to something else.
        if (writer >= 0)
            close(writer);
        writer = -1;
    }
    std::remove(WISP_CONFIG_PATH);
}

// The descriptor the reader works with is close-on-exec, so a host that
// forks in another thread meanwhile passes nothing of it to its child.
TEST(WispConfigReader, OpensTheFileCloseOnExec)
{
    write_config("enable=1;;\n");
    const int fd = assist::wisp_config_open(WISP_CONFIG_PATH);
    ASSERT_GE(fd, 0);
    // Close-on-exec is a flag of the descriptor, read with F_GETFD. The access mode belongs to the
    // open file and is read with F_GETFL.
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    close(fd);
    // /dev/null opens without trouble, so -1 here comes from the check for a regular file. The
    // path after it cannot be opened at all.
    EXPECT_EQ(assist::wisp_config_open("/dev/null"), -1);
    EXPECT_EQ(assist::wisp_config_open("/app/nothing-here"), -1);
}

// At most WISP_FILE_MAX bytes are read, whatever the file holds: items that
// lie past the bound are not found.
TEST(WispConfigReader, ReadsNoMoreThanTheBound)
{
    const std::string head = "enable=1;;\n";
    const std::string bssid = "bssid=00:11:22:33:44:55;;\n";
    // Gives exactly n bytes, the line end included. n must be at least 1, since n - 1 would wrap
    // round at 0.
    const auto filler = [](size_t n) { return std::string(n - 1, 'f') + "\n"; };
    const size_t bound = assist::WISP_FILE_MAX;
    const struct {
        const char *name;
        std::string content;
        // One byte over loses just the line end, which a last line may lack, so the result is
        // still 0. Three bytes over lose ";;" and the line end, the value is no longer closed, and
        // the result is -4. With the enable line itself out of reach it is -3.
        int result;
    } cases[] = {
        {"the BSSID line ends at the bound", head + filler(bound - head.size() - bssid.size()) + bssid, 0},
        {"its last byte past the bound", head + filler(bound - head.size() - bssid.size() + 1) + bssid, 0},
        {"its closing ;; past the bound", head + filler(bound - head.size() - bssid.size() + 3) + bssid, -4},
        {"the BSSID line past the bound", head + filler(bound - head.size()) + bssid, -4},
        {"the enable line past the bound", filler(bound) + head + bssid, -3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_config(c.content);
        uint8_t out[6];
        std::memset(out, PATTERN, sizeof out);
        EXPECT_EQ(get_ass_wisp_bssid(out), c.result);
    }
}

// Every opened file is closed again: far more calls than a process may hold
// descriptors.
TEST(WispConfigReader, ClosesTheFileOnEveryPath)
{
    // One content for each outcome once the file is open: a BSSID, not enabled, no BSSID and a bad
    // BSSID.
    const char *contents[] = {"enable=1;;bssid=00:11:22:33:44:55;;\n", "enable=0;;\n", "enable=1;;\n",
                              "enable=1;;bssid=zz;;\n"};
    for (const char *content : contents) {
        write_config(content);
        uint8_t out[6];
        // Above 1024, the usual limit of open descriptors for a process on Linux, so a leak in any
        // one of the four outcomes would use them up.
        for (int i = 0; i < 1100; ++i)
            get_ass_wisp_bssid(out);
    }
    // Needs a free descriptor itself, which is what makes a leak visible.
    FILE *f = std::fopen(WISP_CONFIG_PATH, "r");
    ASSERT_NE(f, nullptr) << "descriptors ran out";
    std::fclose(f);
}

// Random files made of the file's own pieces and stray bytes, and good files
// cut at a random length: the reader answers one of its codes, leaves the
// output alone when it fails, and (under the sanitizers) reads nothing
// outside its buffers.
TEST(WispConfigReader, SeededRandomAndCutFiles)
{
    // A fixed seed repeats the same numbers in every run, so the round named in a failure leads
    // back to its file.
    std::mt19937 random(20261218);
    const char *const pieces[] = {"enable=", "bssid=", ";;", ";", "1", "0", "01", "\n", ":", "00", "a", "fff",
                                  "00:11:22:33:44:55", " ", "-", "+", "=", "\t", "\r\n"};
    // Holds items the reader does not ask for around the BSSID, so a cut can fall inside a name, a
    // value or a closing ;;.
    const std::string good = "enable=1;;\nssid_hex=686f6d65;;bssid=00:11:22:aa:bb:cc;;channel=6;;\n";
    for (int round = 0; round < 600; ++round) {
        std::string content;
        if (round % 3 == 0) {
            // The length runs from 0 to the full size, so both the empty and the uncut file can
            // come up.
            content = good.substr(0, random() % (good.size() + 1));
        } else {
            const int parts = static_cast<int>(random() % 40);
            for (int i = 0; i < parts; ++i) {
                // About one part in eight is a run of a single byte value, NUL included, of up to
                // 1499 bytes. That is long enough to pass the 1023-character piece.
                if (random() % 8 == 0)
                    content += std::string(random() % 1500, static_cast<char>(random() % 256));
                else
                    content += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            }
        }
        write_config(content);
        uint8_t out[6];
        std::memset(out, PATTERN, sizeof out);
        const int result = get_ass_wisp_bssid(out);
        // -1 and -2 are not allowed: the pointer is valid and the file was just written as a
        // regular one, so no content may make it count as unreadable.
        ASSERT_TRUE(result == 0 || result == -3 || result == -4 || result == -5) << "round " << round;
        if (result != 0) {
            for (uint8_t b : out)
                ASSERT_EQ(b, PATTERN) << "round " << round;
        }
    }
}

} // namespace
