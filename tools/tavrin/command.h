// Subcommands of the `tavrin` tool register themselves here (the registry,
// tools/common/registry.h, is shared with `assist`, in the same namespace).
#pragma once

#include <string>
#include <vector>

#include "number.h"
#include "registry.h"

namespace tool {

using arg_list = std::vector<std::string>;
// Runs one subcommand; its result is the tool's exit status.
using run_fn = int (*)(const arg_list &args);

// {name, usage, run} and optionally help and results after them.
using subcommand_desc = command<run_fn>;

// Registers a subcommand; call from a namespace-scope object's initialiser.
inline bool add(const subcommand_desc &command) { return add<run_fn>(command); }

// A bad command line: prints "tavrin NAME: message" and NAME's usage; 2.
int usage_error(const char *name, const std::string &message);

} // namespace tool
