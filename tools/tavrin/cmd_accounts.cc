// tavrin accounts: the simulated router's login entries. Names are listed;
// passwords go in through standard input and are never shown.
#include <cstdio>

#include "command.h"
#include "secret_input.h"
#include "system_check.h"
#include "tavrin_host_system.h"
#include "tavrin_login.h"

namespace {

// The notice goes to standard error and the names to standard output, so a script reading the list
// gets the same lines whether a system runs or not. An empty list still exits 0.
int list()
{
    tool::note_when_no_system("tavrin accounts");
    const auto names = tavrin_host::account_names();
    std::printf("accounts: %zu\n", names.size());
    for (size_t i = 0; i < names.size(); ++i)
        std::printf("  %zu %s\n", i + 1, names[i].c_str());
    return 0;
}

int add(const std::string &name)
{
    // One byte beyond LOGIN_PASSWD_MAX holds the NUL, so a password of exactly the maximum length
    // fits and a longer one gives -2 instead of being cut.
    char password[LOGIN_PASSWD_MAX + 1] = {};
    const int length = tool::read_secret("password: ", password, sizeof password);
    // Both negative results end here before anything is stored. A length of 0 passes, which leaves
    // the verdict on an empty password to account_set.
    if (length < 0)
        return tool::usage_error("accounts", length == -2 ? "the password is longer than 64 characters"
                                                          : "no password on standard input");
    const bool ok = tavrin_host::account_set(name, std::string(password, static_cast<size_t>(length)));
    // Wiped before the result is looked at, so that the failure return leaves no password in this
    // buffer either.
    tool::wipe_secret(password, sizeof password);
    if (!ok) {
        std::fprintf(stderr, "tavrin accounts add: cannot store '%s' (name of 1-32 bytes, at most 20 accounts)\n",
                     name.c_str());
        return 1;
    }
    std::printf("stored %s\n", name.c_str());
    return 0;
}

// Forms are matched by word and by argument count together, so "add" without a name falls through
// to the usage error at the end.
int run(const tool::arg_list &args)
{
    if (args.empty())
        return list();
    if (args.size() == 2 && args[0] == "add")
        return add(args[1]);
    if (args.size() == 2 && args[0] == "remove") {
        if (!tavrin_host::account_remove(args[1])) {
            std::fprintf(stderr, "tavrin accounts remove: no account '%s'\n", args[1].c_str());
            return 1;
        }
        std::printf("removed %s\n", args[1].c_str());
        return 0;
    }
    return tool::usage_error("accounts", "expected nothing, add NAME or remove NAME");
}

// The initializer is there for its side effect: it enters the subcommand with its handler and help
// texts while the program starts up.
const bool registered = tool::add({"accounts",
                                   "  accounts                                          list the login entries' names\n"
                                   "  accounts add NAME < FILE                          add one (password from standard input)\n"
                                   "  accounts remove NAME\n",
                                   run,
                                   "Lists, adds or removes the simulated router's login entries. Passwords come\n"
                                   "from standard input (not echoed on a terminal) and are never shown.\n"});

} // namespace
