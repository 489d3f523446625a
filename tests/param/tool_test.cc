// `tavrin param`: prints the file and checks files against the daemon's own
// sections without a daemon running.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include "fixture.h"
#include "live.h"

namespace {

const std::string kConfig = "/app/app_config/orvane/config";

// Runs the built tool as "tavrin param" followed by args. Returns its exit status and puts what it
// printed into out.
int tool(const std::vector<std::string> &args, std::string *out)
{
    std::vector<std::string> argv = {live::built("tools/tavrin/tavrin"), "param"};
    argv.insert(argv.end(), args.begin(), args.end());
    return live::run(argv, out);
}

TEST(ParamTool, ChecksFiles)
{
    // Status 0 means the file is good and 1 that it is not; an empty file is good, since whatever
    // a file lacks keeps its value. The binary text passes its length of 3 explicitly. Checking
    // the example from the docs keeps it in step with the daemon's sections.
    struct Case {
        const char *what;
        std::string text;
        int status;
        const char *says;
    } cases[] = {
        {"the example", fixture::read_file(live::source("docs/example-config")), 0, "ok"},
        {"an empty file", "", 0, "ok"},
        {"a duplicated section", "[orvane_parame]\n[orvane_parame]\n", 1, "line 2: section [orvane_parame] appears twice"},
        {"binary junk", std::string("\x01\x02\x03", 3), 1, "line 1: binary data"},
        {"an element of a section without elements", "[orvane_parame 1]\n", 1, "line 1:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::write_file("/tmp/tool/config", c.text);
        std::string out;
        EXPECT_EQ(tool({"check", "/tmp/tool/config"}, &out), c.status);
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    std::string out;
    // A file that cannot be opened counts as a failed check, 1, while two file names are wrong
    // usage, 2.
    EXPECT_EQ(tool({"check", "/tmp/tool/missing"}, &out), 1);
    EXPECT_NE(out.find("cannot be opened"), std::string::npos) << out;
    EXPECT_EQ(tool({"check", "a", "b"}, &out), 2);
}

TEST(ParamTool, WithoutAFileChecksTheDaemonsAndSaysWhatWasKeptAside)
{
    std::string out;
    EXPECT_EQ(tool({"check"}, &out), 1) << "no file yet";
    EXPECT_NE(out.find("no parameter file at " + kConfig + ": the daemon runs on defaults"), std::string::npos) << out;
    EXPECT_EQ(out.find("kept aside"), std::string::npos) << out;
    EXPECT_EQ(out.find("sandbox"), std::string::npos) << "no file is the daemon's state, not the sandbox's: " << out;

    fixture::write_file(kConfig, "[orvane_parame]\n");
    fixture::write_file(kConfig + ".bad", "[orvane_parame]\nnot a key\n");
    EXPECT_EQ(tool({"check"}, &out), 0) << "the status is the daemon's file's";
    EXPECT_NE(out.find(kConfig + ": ok"), std::string::npos) << out;
    EXPECT_NE(out.find("kept aside by the daemon: " + kConfig + ".bad\n"), std::string::npos) << out;
    EXPECT_NE(out.find(kConfig + ".bad: line 2:"), std::string::npos) << out;
    EXPECT_NE(out.find("tavrin ipc 4"), std::string::npos) << out;
    EXPECT_EQ(out.find(".bad.1"), std::string::npos) << out;
    // The daemon moved its file aside: no file, and the copy named.
    unlink(kConfig.c_str());
    EXPECT_EQ(tool({"check"}, &out), 1);
    EXPECT_NE(out.find("no parameter file at " + kConfig), std::string::npos) << out;
    EXPECT_NE(out.find("kept aside by the daemon: " + kConfig + ".bad\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("sandbox"), std::string::npos) << out;
    unlink((kConfig + ".bad").c_str());
}

TEST(ParamTool, PrintsTheDaemonsFileAsItStands)
{
    std::string out;
    EXPECT_EQ(tool({}, &out), 1) << "no file yet";
    const std::string text = "[orvane_parame]\n\n# by hand\n";
    fixture::write_file(kConfig, text);
    EXPECT_EQ(tool({}, &out), 0);
    EXPECT_EQ(out, text);
    fixture::write_file("/tmp/tool/other", "[x]\n");
    EXPECT_EQ(tool({"show", "/tmp/tool/other"}, &out), 0);
    EXPECT_EQ(out, "[x]\n");
    mkdir("/tmp/tool/dir", 0700);
    EXPECT_EQ(tool({"show", "/tmp/tool/dir"}, &out), 1);
    EXPECT_EQ(out, "tavrin param: /tmp/tool/dir is a directory, not a parameter file\n");
}

} // namespace
