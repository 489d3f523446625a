// The assist tool's JSON read back by a real JSON parser (python3's json
// module): valid UTF-8 comes back as it was, control characters, quotes and
// backslashes too, and a byte of no valid sequence as the character of the
// same number.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "output.h"

namespace {

// The "text" field of the output's first record, as python3 reads it,
// written back as UTF-8.
std::string parsed_back(const std::string &json)
{
    const char *path = "/tmp/tool-output.json";
    std::ofstream(path, std::ios::binary) << json;
    // json.load is strict: a raw control character or a bad escape fails.
    FILE *p = popen("python3 -c 'import json, sys; d = json.load(open(sys.argv[1], \"rb\")); "
                    "sys.stdout.buffer.write(d[\"records\"][0][\"text\"].encode())' /tmp/tool-output.json 2>&1",
                    "r");
    if (!p)
        return "popen failed";
    std::string out;
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, n);
    const int status = pclose(p);
    return status == 0 ? out : "python3 failed: " + out;
}

std::string json_of(const std::string &field)
{
    testing::internal::CaptureStdout();
    tool::output_sink out(true);
    out.begin_record();
    out.text("text", field.data(), field.size());
    out.end_record();
    out.result(0);
    return testing::internal::GetCapturedStdout();
}

TEST(ToolJson, AnyBytesOfARecordReadBackAsTheirText)
{
    const struct {
        std::string bytes;
        std::string text; // as UTF-8
    } cases[] = {
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
        {"tab\there\nnew\x01\x1f\x7f", "tab\there\nnew\x01\x1f\x7f"},
        {"say \"hi\" \\o/", "say \"hi\" \\o/"},
        // Latin-1 bytes, a cut sequence, an overlong form, a surrogate.
        {"Caf\xe9", "Caf\xc3\xa9"},
        {"\xff\xfe", "\xc3\xbf\xc3\xbe"},
        {"ab\xe6\x97", "ab\xc3\xa6\xc2\x97"},
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
    };
    for (const auto &c : cases) {
        const std::string json = json_of(c.bytes);
        EXPECT_EQ(parsed_back(json), c.text) << json;
    }
}

} // namespace
