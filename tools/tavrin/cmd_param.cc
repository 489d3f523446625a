// tavrin param: prints the daemon's parameter file, or checks a file against
// the daemon's own sections without starting the daemon.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
#include "config_check.h"
#include "orvane/orvane_ipc.h"
#include "param_held.h"
#include "sandbox_path.h"
#include "tavrin_host.h"

namespace {

int show(const std::string &path)
{
    FILE *in = std::fopen(path.c_str(), "re");
    if (!in) {
        std::fprintf(stderr, "tavrin param: %s\n", tool::file_problem(path, errno).c_str());
        return 1;
    }
    struct stat st {};
    if (fstat(fileno(in), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fclose(in);
        std::fprintf(stderr, "tavrin param: %s is %s, not a parameter file\n", path.c_str(),
                     S_ISDIR(st.st_mode) ? "a directory" : "no regular file");
        return 1;
    }
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        std::fwrite(chunk, 1, n, stdout);
    const int error = std::ferror(in) ? errno : 0;
    std::fclose(in);
    if (error)
        std::fprintf(stderr, "tavrin param: reading %s failed: %s\n", path.c_str(), std::strerror(error));
    return error ? 1 : 0;
}

// The modules register their sections as at the daemon's start; reading the
// file into them then rejects whatever the daemon would reject.
int check(const std::string &path)
{
    bool every_section = false;
    const int result = config_check(path.c_str(), &every_section);
    if (!every_section) {
        std::string which;
        int refused = 0;
        for (int position = 0; const char *module = config_check_module(position, &refused); ++position)
            if (refused != 0)
                which += (which.empty() ? "" : ", ") + std::string(module) + " (" + std::to_string(refused) + ")";
        std::fprintf(stderr, "tavrin param: warning: not every section of the daemon could be registered: %s\n",
                     which.empty() ? "the root section" : which.c_str());
    }
    if (result == CONFIG_CHECK_UNOPENED) {
        // The check opens the file itself: see why once more for the message.
        FILE *probe = std::fopen(path.c_str(), "re");
        const int error = probe ? 0 : errno;
        if (probe)
            std::fclose(probe);
        std::fprintf(stderr, "tavrin param: cannot be opened: %s\n",
                     error ? tool::file_problem(path, error).c_str() : path.c_str());
        return 1;
    }
    if (result != 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), tavrin_host::param_last_error().c_str());
        return 1;
    }
    std::printf("%s: ok\n", path.c_str());
    return 0;
}

// The daemon's file, then each copy the daemon kept aside (docs/parameter-
// file.md): a person who finds the daemon on defaults learns where the old
// settings went and how to bring them back. The status is the file's.
int check_daemon_file()
{
    struct stat at_path {};
    const bool present = lstat(ORVANE_CONFIG_PATH, &at_path) == 0;
    // No file is the daemon's state after it kept one aside (or before its
    // first save): said as such, not as a file the sandbox hides.
    if (!present)
        std::fprintf(stderr, "tavrin param: no parameter file at %s: the daemon runs on defaults until it saves one\n",
                     ORVANE_CONFIG_PATH);
    const int status = present ? check(ORVANE_CONFIG_PATH) : 1;
    const bool held = present && status != 0 && tool::kept_names_in_the_way();
    if (held)
        tool::say_settings_not_saved("tavrin param");
    bool kept = false;
    for (const char *path : {ORVANE_CONFIG_BAD_PATH, ORVANE_CONFIG_BAD_SECOND_PATH}) {
        struct stat st {};
        if (lstat(path, &st) != 0 || held) // held: directories in the way, nothing kept there
            continue;
        kept = true;
        std::printf("kept aside by the daemon: %s\n", path);
        check(path);
    }
    if (kept)
        std::printf("to bring one back: mend it until `tavrin param check FILE` says ok, copy it to %s,\n"
                    "then have the daemon read it (`tavrin ipc 4`)\n",
                    ORVANE_CONFIG_PATH);
    return status;
}

int run(const tool::arg_list &args)
{
    if (args.size() == 2 && args[0] == "check")
        return check(args[1]);
    if (args.size() == 1 && args[0] == "check")
        return check_daemon_file();
    if (args.empty())
        return show(ORVANE_CONFIG_PATH);
    if (args.size() == 1 && args[0] != "show" && args[0] != "check")
        return show(args[0]);
    if (args.size() <= 2 && args[0] == "show")
        return show(args.size() == 2 ? args[1] : ORVANE_CONFIG_PATH);
    return tool::usage_error("param", "unknown form or too many arguments");
}

const bool registered = tool::add({"param",
                                   "  param [show] [FILE]      print the parameter file (default: the daemon's)\n"
                                   "  param check [FILE]       check a file (default: the daemon's and what it kept aside)\n",
                                   run,
                                   "Prints a parameter file, or reads one into the daemon's own sections without\n"
                                   "starting the daemon and says the first thing it would reject.\n"});

} // namespace
