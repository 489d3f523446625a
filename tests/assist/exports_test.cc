// The built libassist.so: it exports exactly the calls of the one list
// (assist/calls/assist_calls.def), each resolvable by name as the host does,
// needs the platform library and (outside sanitizer builds) no C++ runtime;
// and the public header declares every listed call and documents each of
// its results.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "assist.h"
#include "elf_symbols.h"
#include "live.h"

// Has C linkage so that C code can report the struct as a C compiler lays it out: the size is
// returned and the field offsets go through the pointers.
extern "C" size_t c_layout_of_adv_conf(size_t *band, size_t *channel, size_t *aux_value, size_t *bandwidth);

namespace {

const std::string kLibrary = "assist/libassist.so";

// The list file is included with macros that turn each call row into a quoted name and a comma and
// each result row into nothing, so ASSIST_CALL(foo) adds "foo".
std::set<std::string> listed_exports()
{
    return {
#define ASSIST_CALL(call) #call,
#define ASSIST_RESULT(call, name, code, meaning, peer)
#include "assist_calls.def"
#undef ASSIST_CALL
#undef ASSIST_RESULT
    };
}

struct listed_result {
    const char *call;
    const char *name;
    int code;
};
// The same list read the other way round: call rows vanish and result rows become initializers.
// The macros are undefined after each use because the two readings define them differently.
const listed_result LISTED_RESULTS[] = {
#define ASSIST_CALL(call)
#define ASSIST_RESULT(call, name, code, meaning, peer) {#call, #name, code},
#include "assist_calls.def"
#undef ASSIST_CALL
#undef ASSIST_RESULT
};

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
    // With an empty list the check for missing exports would pass without comparing anything.
    ASSERT_FALSE(listed.empty());
    elf::Dynamic dyn;
    std::string error;
    ASSERT_TRUE(elf::read_dynamic(live::built(kLibrary), &dyn, &error)) << error;

    // The sets are compared in both directions, so a failure names the offending symbols. Weak
    // symbols count as exports too, so a stray C++ template instantiation would show up as extra.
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
    // This must match the recorded name exactly, whereas the runtime below is searched for as a
    // substring, which also catches names with a version suffix such as libstdc++.so.6.
    EXPECT_TRUE(needed.count("libtavrin.so"));
#if !ASSIST_SANITIZED
    for (const std::string &n : needed)
        EXPECT_EQ(n.find("libstdc++"), std::string::npos) << n;
#endif
}

TEST(AssistLibrary, HostResolvesEveryListedFunctionByName)
{
    // RTLD_NOW resolves the library's undefined functions while loading, so one that the platform
    // library lacks fails here and not at a later call.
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
    // A difference in field types, order or padding between the two languages would change the
    // size or one of the offsets.
    EXPECT_EQ(c_layout_of_adv_conf(&band, &channel, &aux, &bandwidth), sizeof(ass_wifi_adv_conf));
    EXPECT_EQ(band, offsetof(ass_wifi_adv_conf, band));
    EXPECT_EQ(channel, offsetof(ass_wifi_adv_conf, channel));
    EXPECT_EQ(aux, offsetof(ass_wifi_adv_conf, aux_value));
    EXPECT_EQ(bandwidth, offsetof(ass_wifi_adv_conf, bandwidth));
}

// The comment right before each `ASS_API int NAME(` declaration of the
// header, by NAME.
std::map<std::string, std::string> declaration_comments(const std::string &header)
{
    std::map<std::string, std::string> comments;
    const std::regex declaration("ASS_API\\s+int\\s+([A-Za-z_0-9]+)\\s*\\(");
    for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it) {
        const size_t at = static_cast<size_t>(it->position(0));
        // Searches backwards from the declaration for the nearest comment end, then from there for
        // its start. The comment counts only if nothing but blanks, tabs and newlines lies between
        // it and the declaration.
        const size_t close = header.rfind("*/", at);
        const size_t open = close == std::string::npos ? std::string::npos : header.rfind("/*", close);
        const bool adjacent = close != std::string::npos &&
                              header.find_first_not_of(" \t\n", close + 2) == at;
        // A declaration without such a comment is stored with an empty text, so the test can tell
        // an undocumented call from an undeclared one.
        comments[(*it)[1]] = adjacent && open != std::string::npos ? header.substr(open, close - open) : "";
    }
    return comments;
}

// The negative codes a comment names: "-N" after a blank, "(", "," or ";"
// (so neither "0-100" nor "size - 1" counts).
std::set<int> codes_named(const std::string &comment)
{
    std::set<int> codes;
    // The second group holds the digits, which are negated below: "-1, -2 (or -3)" gives -1, -2
    // and -3. In "0-100" the minus follows a digit, and in "size - 1" a blank follows the minus,
    // so neither matches.
    const std::regex code("(^|[\\s(,;])-([0-9]+)");
    for (std::sregex_iterator it(comment.begin(), comment.end(), code), end; it != end; ++it)
        codes.insert(-std::stoi((*it)[2]));
    return codes;
}

std::string listed(const std::set<int> &codes)
{
    std::string s;
    for (int c : codes)
        s += " " + std::to_string(c);
    return s.empty() ? " (none)" : s;
}

TEST(AssistHeader, DeclaresEveryListedCallAndDocumentsEachOfItsResults)
{
    std::ifstream in(live::source("assist/include/assist.h"));
    ASSERT_TRUE(in) << "assist/include/assist.h";
    std::stringstream text;
    text << in.rdbuf();
    const std::map<std::string, std::string> comments = declaration_comments(text.str());

    std::map<std::string, std::set<int>> results;
    // Indexing creates an empty set, so a call without listed failures is checked too, and its
    // comment must then name no negative code.
    for (const std::string &call : listed_exports())
        results[call];
    for (const listed_result &r : LISTED_RESULTS) {
        EXPECT_LT(r.code, 0) << r.call << " " << r.name << ": a listed result is a failure";
        // Has to come before the next line, whose indexing would itself add an unlisted call to
        // the map.
        EXPECT_TRUE(results.count(r.call)) << r.call << " has results but no ASSIST_CALL row";
        EXPECT_TRUE(results[r.call].insert(r.code).second) << r.call << " lists " << r.code << " twice";
    }

    for (const auto &[call, codes] : results) {
        const auto c = comments.find(call);
        if (c == comments.end()) {
            ADD_FAILURE() << call << " is not declared with ASS_API in assist.h";
            // There is no comment to look at for this call, but the remaining ones are still
            // checked.
            continue;
        }
        EXPECT_FALSE(c->second.empty()) << call << " has no comment right before its declaration";
        // The sets must be equal, so a code missing from the comment fails just as one that the
        // list lacks: with -1 and -2 listed, a comment naming only -1 does not pass.
        EXPECT_EQ(codes_named(c->second), codes) << call << ": the header's comment names" << listed(codes_named(c->second))
                                                 << ", the list has" << listed(codes);
    }
    // The reverse check finds declarations that have no row in the list.
    for (const auto &[call, comment] : comments)
        EXPECT_TRUE(results.count(call)) << call << " is declared with ASS_API but not in the list";
}

} // namespace
