// The built libassist.so: it exports exactly the functions listed in
// assist/libassist.exports, each resolvable by name as the host does, needs
// the platform library and (outside sanitizer builds) no C++ runtime.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "assist.h"
#include "elf_symbols.h"
#include "live.h"

extern "C" size_t c_layout_of_adv_conf(size_t *band, size_t *channel, size_t *aux_value, size_t *bandwidth);

namespace {

const std::string kLibrary = "assist/libassist.so";

std::set<std::string> listed_exports()
{
    std::ifstream in(live::source("assist/libassist.exports"));
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        const size_t end = line.find_last_not_of(" \t\r");
        if (line.empty() || line[0] == '#' || end == std::string::npos)
            continue;
        names.insert(line.substr(0, end + 1));
    }
    return names;
}

std::string joined(const std::set<std::string> &names)
{
    std::string s;
    for (const std::string &n : names)
        s += "  " + n + "\n";
    return s;
}

TEST(AssistLibrary, ExportsExactlyTheListedFunctions)
{
    const std::set<std::string> listed = listed_exports();
    ASSERT_FALSE(listed.empty()) << "libassist.exports is missing or empty";
    elf::Dynamic dyn;
    std::string error;
    ASSERT_TRUE(elf::read_dynamic(live::built(kLibrary), &dyn, &error)) << error;

    std::set<std::string> extra, missing;
    for (const std::string &n : dyn.defined)
        if (!listed.count(n))
            extra.insert(n);
    for (const std::string &n : listed)
        if (!dyn.defined.count(n))
            missing.insert(n);
    EXPECT_TRUE(extra.empty()) << "exported but not listed:\n"
                               << joined(extra);
    EXPECT_TRUE(missing.empty()) << "listed but not exported:\n"
                                 << joined(missing);
}

TEST(AssistLibrary, LinksThePlatformLibraryAndNoCxxRuntime)
{
    elf::Dynamic dyn;
    std::string error;
    ASSERT_TRUE(elf::read_dynamic(live::built(kLibrary), &dyn, &error)) << error;
    std::set<std::string> needed(dyn.needed.begin(), dyn.needed.end());
    EXPECT_TRUE(needed.count("libtavrin.so"));
#if !ASSIST_SANITIZED
    for (const std::string &n : needed)
        EXPECT_EQ(n.find("libstdc++"), std::string::npos) << n;
#endif
}

TEST(AssistLibrary, HostResolvesEveryListedFunctionByName)
{
    void *lib = dlopen(live::built(kLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const std::string &name : listed_exports())
        EXPECT_NE(dlsym(lib, name.c_str()), nullptr) << name;
    // Internal routines stay hidden.
    for (const char *hidden : {"security_to_code", "code_to_cipher", "_Z16security_to_codePKc"})
        EXPECT_EQ(dlsym(lib, hidden), nullptr) << hidden;
    dlclose(lib);
}

TEST(AssistHeader, CAndCxxSeeTheSameLayout)
{
    size_t band = 0, channel = 0, aux = 0, bandwidth = 0;
    EXPECT_EQ(c_layout_of_adv_conf(&band, &channel, &aux, &bandwidth), sizeof(ass_wifi_adv_conf));
    EXPECT_EQ(band, offsetof(ass_wifi_adv_conf, band));
    EXPECT_EQ(channel, offsetof(ass_wifi_adv_conf, channel));
    EXPECT_EQ(aux, offsetof(ass_wifi_adv_conf, aux_value));
    EXPECT_EQ(bandwidth, offsetof(ass_wifi_adv_conf, bandwidth));
}

} // namespace
