// Subcommands of the `assist` tool register themselves here, one file per
// family of exported functions (cmd_*.cc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "call_results.h"
#include "number.h"
#include "output.h"
#include "registry.h"

namespace tool {

using arg_list = std::vector<std::string>;

// What a subcommand works with: the loaded library and the output.
struct call_context {
    void *library = nullptr;
    output_sink *out = nullptr;
    // The exported function `name`, or null (and a message) when the
    // library does not export it.
    void *symbol(const char *name) const;
    // The same, typed: tool::fn<int (*)(const char *)>(ctx, "name").
    template <typename F> F fn(const char *name) const { return reinterpret_cast<F>(symbol(name)); }
};

// Runs one subcommand; its result is the tool's exit status (see main.cc).
using run_fn = int (*)(call_context &ctx, const arg_list &args);

// {name, usage, run} and optionally help and the called function's results
// after them (tools/common/registry.h), results_of(assist_call::NAME); the
// results give a failure its meaning in the printed result line.
using subcommand_desc = command<run_fn>;

// Registers a subcommand; call from a namespace-scope object's initialiser.
inline bool add(const subcommand_desc &command) { return add<run_fn>(command); }

// Exit statuses shared by all subcommands.
constexpr int EXIT_OK = 0;         // the call returned 0 or a count
constexpr int EXIT_FAILED = 1;     // the call returned a negative code
constexpr int EXIT_USAGE = 2;      // bad command line
constexpr int EXIT_NO_LIBRARY = 3; // library or function not found

// Exit status for a call's result.
inline int status_of(int result) { return result < 0 ? EXIT_FAILED : EXIT_OK; }

// Copies `text` with its NUL into a fixed field; false when it does not fit.
bool put_field(char *field, size_t size, const std::string &text);

// Usage error with a message; returns EXIT_USAGE.
int usage_error(const char *command, const std::string &message);

} // namespace tool
