// One registry for the subcommands of both tools (`tavrin`, `assist`). A
// subcommand registers itself from its own file:
//
//   const bool registered = tool::add({"name", "  name ARGS   what it does\n", run});
//
// and may add, after those three, a longer `help` text and the `results`
// table of the function it calls, so that a failure is printed with its
// meaning ("result -2: the daemon did not answer: no server at ...").
// `TOOL name --help` prints the usage lines and the help text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tool {

// One line of a function's result table. `peer` names the socket the call
// talks to when the result means that it got no answer; the tool then adds
// what it finds at that path.
struct result_meaning {
    int code;
    const char *meaning;
    const char *peer = nullptr;
};
// A table ends with a line whose meaning is null.
constexpr result_meaning results_end{0, nullptr};

template <typename run_fn>
struct command {
    const char *name;
    const char *usage; // one line per form, "  name ARGS ...\n", without the tool's name
    run_fn run;
    const char *help = nullptr;              // optional: more lines for --help
    const result_meaning *results = nullptr; // optional: the called function's results
};

// "result -2: the daemon did not answer: no server at /tmp/.orvane.ipc". 0
// and counts print as "result N", and so does any result of a command that
// registered no table.
std::string result_line(int code, const result_meaning *results);
// Only the meaning; "" for success and without a table.
std::string result_meaning_text(int code, const result_meaning *results);

// What is at a socket path: "no server at P", "nothing listens at P (a
// stale socket)", "P is not a socket", or "a server answers at P".
std::string peer_state(const char *path);
// Whether something accepts connections at `path`.
bool peer_listens(const char *path);

// The usage lines of `usage` with the tool's name put before each form.
void print_usage(FILE *out, const char *tool, const char *usage);
// Prints "TOOL NAME: message; see TOOL NAME --help", one line, to stderr; 2.
int usage_failure(const char *tool, const char *name, const std::string &message);
// "TOOL VERSION" on standard output, as --version answers; 0.
int print_version(const char *tool);

// Whether an argument asks for help.
bool is_help(const std::string &arg);

template <typename run_fn>
std::vector<command<run_fn>> &commands()
{
    static std::vector<command<run_fn>> all;
    return all;
}

template <typename run_fn>
bool add(const command<run_fn> &c)
{
    commands<run_fn>().push_back(c);
    return true;
}

template <typename run_fn>
const command<run_fn> *find(const std::string &name)
{
    for (const command<run_fn> &c : commands<run_fn>())
        if (name == c.name)
            return &c;
    return nullptr;
}

// The whole tool's help: its synopsis, then every subcommand's usage.
template <typename run_fn>
void print_commands(FILE *out, const char *tool, const char *synopsis)
{
    std::fprintf(out, "usage: %s\ncommands (%s COMMAND --help for one of them):\n", synopsis, tool);
    for (const command<run_fn> &c : commands<run_fn>())
        std::fprintf(out, "%s", c.usage);
}

// One subcommand's help: its usage lines with the tool's name, then its help
// text and its result table.
template <typename run_fn>
void print_help(FILE *out, const char *tool, const command<run_fn> &c)
{
    std::fprintf(out, "usage:\n");
    print_usage(out, tool, c.usage);
    if (c.help)
        std::fprintf(out, "\n%s", c.help);
    if (c.results && c.results[0].meaning) {
        std::fprintf(out, "\nresults:\n");
        for (const result_meaning *r = c.results; r->meaning; ++r)
            std::fprintf(out, "  %3d  %s\n", r->code, r->meaning);
    }
}

// Picks the subcommand named by argv[first]; answers help requests itself.
// Returns the command to run, or null with *status set: 0 after help, 2
// for a missing or unknown name (with the list on stderr).
template <typename run_fn>
const command<run_fn> *pick(const char *tool, const char *synopsis, int argc, char **argv, int first,
                            int *status)
{
    if (first >= argc) {
        print_commands<run_fn>(stderr, tool, synopsis);
        *status = 2;
        return nullptr;
    }
    const std::string name = argv[first];
    if (name == "--version") {
        *status = print_version(tool);
        return nullptr;
    }
    if (is_help(name) || name == "help") {
        const command<run_fn> *c = first + 1 < argc ? find<run_fn>(argv[first + 1]) : nullptr;
        if (c)
            print_help(stdout, tool, *c);
        else
            print_commands<run_fn>(stdout, tool, synopsis);
        *status = 0;
        return nullptr;
    }
    const command<run_fn> *c = find<run_fn>(name);
    if (!c) {
        std::fprintf(stderr, "%s: no command named '%s'; see %s --help\n", tool, name.c_str(), tool);
        *status = 2;
        return nullptr;
    }
    if (first + 1 < argc && is_help(argv[first + 1])) {
        print_help(stdout, tool, *c);
        *status = 0;
        return nullptr;
    }
    return c;
}

} // namespace tool
