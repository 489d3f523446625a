// How get_ass_wisp_bssid reads the WISP service's configuration file: one
// table of small files written straight into this sandbox's /app, and a
// seeded loop of random and cut files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "assist.h"
#include "services/wisp.h"

namespace {

constexpr uint8_t PATTERN = 0xA5;

void write_config(const std::string &content)
{
    mkdir("/app/app_config", 0700);
    mkdir("/app/app_config/igd_wisp", 0700);
    FILE *out = std::fopen(WISP_CONFIG_PATH, "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), out), content.size());
    std::fclose(out);
}

std::string hex(const uint8_t *b)
{
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

const std::string long_run(size_t n) { return std::string(n, 'x'); }

TEST(WispConfigReader, TableOfFiles)
{
    const std::string value40 = "00:11:22:33:44:55" + std::string(23, '0');
    const std::string value100 = "00:11:22:33:44:55" + std::string(83, 'f');
    const struct {
        const char *name;
        std::string content;
        int result;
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
        {"empty file", "", -3, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_config(c.content);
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
    EXPECT_EQ(get_ass_wisp_bssid(nullptr), -1);
}

// Every opened file is closed again: far more calls than a process may hold
// descriptors.
TEST(WispConfigReader, ClosesTheFileOnEveryPath)
{
    const char *contents[] = {"enable=1;;bssid=00:11:22:33:44:55;;\n", "enable=0;;\n", "enable=1;;\n",
                              "enable=1;;bssid=zz;;\n"};
    for (const char *content : contents) {
        write_config(content);
        uint8_t out[6];
        for (int i = 0; i < 1100; ++i)
            get_ass_wisp_bssid(out);
    }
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
    std::mt19937 random(20261218);
    const char *const pieces[] = {"enable=", "bssid=", ";;", ";", "1", "0", "01", "\n", ":", "00", "a", "fff",
                                  "00:11:22:33:44:55", " ", "-", "+", "=", "\t", "\r\n"};
    const std::string good = "enable=1;;\nssid_hex=686f6d65;;bssid=00:11:22:aa:bb:cc;;channel=6;;\n";
    for (int round = 0; round < 600; ++round) {
        std::string content;
        if (round % 3 == 0) {
            content = good.substr(0, random() % (good.size() + 1));
        } else {
            const int parts = static_cast<int>(random() % 40);
            for (int i = 0; i < parts; ++i) {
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
        ASSERT_TRUE(result == 0 || result == -3 || result == -4 || result == -5) << "round " << round;
        if (result != 0) {
            for (uint8_t b : out)
                ASSERT_EQ(b, PATTERN) << "round " << round;
        }
    }
}

} // namespace
