// Security-mode and cipher names and their one-byte codes, both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "security_names.h"

namespace {

// Converts security and cipher names to codes and back, using two tables of known pairs. The first
// test walks both tables in both directions, and the others cover input that has no match and the
// smallest buffer for the longest name. Output buffers start full of 'x', so a byte written past
// the NUL, or written by a failed call, shows up.
struct Name {
    const char *text;
    int code;
};

// Codes 2 and 5 are gaps here, and a later test expects them to be refused.
const Name kSecurity[] = {
    {"open", 0},
    {"share", 1},
    {"wpa", 3},
    {"wpa2", 4},
    {"wpapsk", 6},
    {"wpa2psk", 7},
    {"wpapskwpa2psk", 8},
};
const Name kCipher[] = {{"none", 0}, {"wep", 1}, {"tkip", 2}, {"aes", 3}, {"aestkip", 4}};

TEST(SecurityNames, EveryNameMapsToItsCodeAndBack)
{
    for (const Name &n : kSecurity) {
        EXPECT_EQ(security_to_code(n.text), n.code) << n.text;
        char out[64];
        std::memset(out, 'x', sizeof out);
        ASSERT_EQ(code_to_security(static_cast<unsigned>(n.code), out), 0) << n.code;
        const size_t len = std::strlen(n.text);
        EXPECT_EQ(std::string(out), n.text);
        // For "open" the NUL sits at out[4], so out[5] must still be 'x'.
        EXPECT_EQ(out[len + 1], 'x') << "only the name and its NUL are written";
    }
    for (const Name &n : kCipher) {
        EXPECT_EQ(cipher_to_code(n.text), n.code) << n.text;
        char out[64];
        std::memset(out, 'x', sizeof out);
        ASSERT_EQ(code_to_cipher(static_cast<unsigned>(n.code), out), 0) << n.code;
        EXPECT_EQ(std::string(out), n.text);
        EXPECT_EQ(out[std::strlen(n.text) + 1], 'x');
    }
}

TEST(SecurityNames, NamesAreMatchedExactly)
{
    // Capitals, a trailing or leading space, a prefix, the empty text, and a
    // name of the other table.
    const char *const unknown[] = {"WPA2PSK", "Open", "open ", " open", "wpa2ps", "", "aes", "psk"};
    for (const char *text : unknown)
        EXPECT_EQ(security_to_code(text), -1) << '"' << text << '"';
    const char *const unknown_ciphers[] = {"AES", "aes ", "", "open", "aes-tkip", "tkipaes"};
    for (const char *text : unknown_ciphers)
        EXPECT_EQ(cipher_to_code(text), -1) << '"' << text << '"';
    EXPECT_EQ(security_to_code(nullptr), -1);
    EXPECT_EQ(cipher_to_code(nullptr), -1);
}

TEST(SecurityNames, CodesWithoutANameLeaveTheOutputUntouched)
{
    // The values cover both gaps, the first code past the table, the top of one byte, and one with
    // only the high bit set.
    const unsigned no_security[] = {2, 5, 9, 255, 0x80000000u};
    for (unsigned code : no_security) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(code_to_security(code, out), -1) << code;
        EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 'x')) << code;
    }
    const unsigned no_cipher[] = {5, 6, 9, 255};
    for (unsigned code : no_cipher) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(code_to_cipher(code, out), -1) << code;
        EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 'x')) << code;
    }
    // Code 0 has a name in both tables, so only the null output can cause this -1.
    EXPECT_EQ(code_to_security(0, nullptr), -1);
    EXPECT_EQ(code_to_cipher(0, nullptr), -1);
}

TEST(SecurityNames, LongestNameFitsFourteenBytes)
{
    // "wpapskwpa2psk" has 13 characters, and its NUL makes 14.
    char out[14];
    ASSERT_EQ(code_to_security(8, out), 0);
    EXPECT_EQ(std::string(out, sizeof out), std::string("wpapskwpa2psk", 14));
}

} // namespace
