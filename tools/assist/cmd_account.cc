// Account and mode: set-passwd, get-passwd, set-mode, fast-config.
//
// The administrator password is read from standard input (not echoed on a
// terminal) and never printed: get-passwd shows only its length, and with
// --check whether a candidate read from standard input matches it.
#include <cstdio>
#include <cstring>

#include "assist.h"
#include "command.h"
#include "secret_input.h"
#include "system_check.h"

namespace {

using tool::assist_call;
using set_passwd_fn = int (*)(const char *);
using get_passwd_fn = int (*)(char *, int);
using set_mode_fn = int (*)(int);
using get_flag_fn = int (*)(int *);

// Room for the longest password the platform stores (64 characters; 65
// when a stored one has no NUL) and its NUL.
constexpr size_t PASSWD_ROOM = 66;
// A longer line is cut by the library to 64 characters; one this long is
// refused as a mistake.
constexpr size_t INPUT_ROOM = 1024;

// Zeroed on creation and wiped on every path out.
struct secret {
    // Zeroing the whole array means that text shorter than the array is followed by a NUL, even if
    // whoever fills it writes none.
    char text[INPUT_ROOM] = {};
    ~secret() { tool::wipe_secret(text, sizeof text); }
};

// Fills `s` from standard input or reports why it could not. Callers stop on any nonzero status,
// so this relies on EXIT_OK being 0. An empty line, of length 0, counts as a password here and is
// left to the library to judge.
int read_or_complain(const char *command, const char *prompt, secret &s)
{
    const int length = tool::read_secret(prompt, s.text, sizeof s.text);
    // Must come before the general test, which would report an overlong line as a missing
    // password.
    if (length == -2)
        return tool::usage_error(command, "the line on standard input is too long");
    if (length < 0)
        return tool::usage_error(command, "no password on standard input");
    return tool::EXIT_OK;
}

int set_passwd(tool::call_context &ctx, const tool::arg_list &args)
{
    if (!args.empty())
        return tool::usage_error("set-passwd", "the password is read from standard input, not the command line");
    // The function is looked up before anything is read, so nobody types a password that cannot be
    // used.
    auto set = ctx.fn<set_passwd_fn>("set_login_passwd");
    if (!set)
        return tool::EXIT_NO_LIBRARY;
    secret s;
    if (const int status = read_or_complain("set-passwd", "new administrator password: ", s))
        return status;
    const int result = set(s.text);
    // Success is any result that is not negative. The result itself is reported either way and
    // also decides the exit status.
    if (result >= 0)
        ctx.out->confirm("the administrator password is changed");
    ctx.out->result(result);
    return tool::status_of(result);
}

int get_passwd(tool::call_context &ctx, const tool::arg_list &args)
{
    // `check` is true only for exactly one argument, so a repeated --check falls into the usage
    // error below.
    const bool check = args.size() == 1 && args[0] == "--check";
    if (!args.empty() && !check)
        return tool::usage_error("get-passwd", "only --check is known");
    auto get = ctx.fn<get_passwd_fn>("get_login_passwd");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    // Stays all zeros without --check and is not looked at then.
    secret candidate;
    if (check)
        if (const int status = read_or_complain("get-passwd", "password to check: ", candidate))
            return status;
    tool::note_when_no_system("assist get-passwd", "the host platform answers from its stored state");
    // A second buffer, since both passwords are needed at once. Each is wiped by its own
    // destructor, also on the early returns.
    secret stored;
    // The library is told 66 bytes although the buffer has 1024, so the zeros behind them still
    // end the text if all 66 are filled.
    const int result = get(stored.text, static_cast<int>(PASSWD_ROOM));
    bool matches = false;
    if (result == 0) {
        const size_t length = strnlen(stored.text, PASSWD_ROOM);
        ctx.out->begin_record();
        ctx.out->number("length", static_cast<long long>(length));
        if (check) {
            // The comparison covers the whole text and is case-sensitive; neither password is
            // printed, only the outcome.
            matches = std::strcmp(stored.text, candidate.text) == 0;
            ctx.out->number("matches", matches ? 1 : 0);
        }
        ctx.out->end_record();
    }
    ctx.out->result(result);
    // The record already shows matches 0 and the result 0 of the call; the exit status must differ
    // so that a script can tell a mismatch from a match.
    if (result == 0 && check && !matches) {
        // The call succeeded; the check did not.
        std::fprintf(stderr, "assist get-passwd: no match: the line on standard input is not the administrator "
                             "password\n");
        return tool::EXIT_FAILED;
    }
    return tool::status_of(result);
}

int set_mode(tool::call_context &ctx, const tool::arg_list &args)
{
    // Parsed as a wider type, but the accepted range is that of a 32-bit integer, so the cast to
    // int below loses nothing.
    long long mode = 0;
    std::string problem;
    if (args.size() != 1)
        return tool::usage_error("set-mode", "one mode expected");
    // Modes other than 0 and 1 go to the library, which does nothing for them.
    if (!tool::parse_in_range("MODE", args[0], tool::INT32_RANGE, &mode, &problem))
        return tool::usage_error("set-mode", problem);
    auto set = ctx.fn<set_mode_fn>("set_ass_mode");
    if (!set)
        return tool::EXIT_NO_LIBRARY;
    const int result = set(static_cast<int>(mode));
    // The text is chosen by the mode, because a result that is not negative does not by itself
    // mean a change: mode 2 is answered with "is neither 0 nor 1".
    if (result >= 0)
        ctx.out->confirm(mode == 1   ? "assistant mode 1: the LAN DHCP server is off"
                         : mode == 0 ? "assistant mode 0: the LAN DHCP server is on"
                                     : "mode " + std::to_string(mode) + " is neither 0 nor 1: nothing is done");
    ctx.out->result(result);
    return tool::status_of(result);
}

int fast_config(tool::call_context &ctx, const tool::arg_list &args)
{
    if (!args.empty())
        return tool::usage_error("fast-config", "takes no arguments");
    auto get = ctx.fn<get_flag_fn>("get_ass_fast_config_flag");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    tool::note_when_no_system("assist fast-config", "the host platform answers from its stored state");
    // Neither 0 nor 1, so a call that succeeded without storing a flag would be visible in the
    // output. The value is printed only when the result is 0.
    int flag = -1;
    const int result = get(&flag);
    if (result == 0) {
        ctx.out->begin_record();
        ctx.out->number("fast_config_flag", flag);
        ctx.out->end_record();
    }
    ctx.out->result(result);
    return tool::status_of(result);
}

// Runs during static initialization, before main, which is why results_of() builds its tables on
// first use. The && chain registers the commands in this order and stops at the first add() that
// returns false, leaving the later ones unregistered.
const bool registered =
    tool::add({"set-passwd", "  set-passwd < FILE                 the administrator password from standard input\n",
               set_passwd,
               "Sets the administrator (\"admin\") password, read from the first line of standard\n"
               "input (not echoed on a terminal); a longer one is cut to 64 characters.\n",
               tool::results_of(assist_call::set_login_passwd)}) &&
    tool::add({"get-passwd",
               "  get-passwd [--check < FILE]       its length; --check: whether standard input matches it\n",
               get_passwd,
               "Prints the administrator password's length, never the password; with --check,\n"
               "whether the line on standard input matches it (matches 1), or says that it does\n"
               "not and exits 1.\n",
               tool::results_of(assist_call::get_login_passwd)}) &&
    tool::add({"set-mode", "  set-mode 0|1                      1: assistant mode (LAN DHCP server off)\n", set_mode,
               "Mode 1 switches the LAN DHCP server off, mode 0 on, then sets the platform's mode;\n"
               "results -1 to -3 belong to mode 1, -4 to -6 to mode 0.\n",
               tool::results_of(assist_call::set_ass_mode)}) &&
    tool::add({"fast-config", "  fast-config                       1 when the first quick setup is finished\n",
               fast_config, "Prints fast_config_flag: 1 once the router's first quick setup is finished.\n",
               tool::results_of(assist_call::get_ass_fast_config_flag)});

} // namespace
