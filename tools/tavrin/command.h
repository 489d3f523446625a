// Subcommands of the `tavrin` tool register themselves here.
#pragma once

#include <string>

#include "number.h"
#include <vector>

namespace tool {

using Args = std::vector<std::string>;
// Runs one subcommand; its result is the tool's exit status.
using Run = int (*)(const Args &args);

struct Command {
    const char *name;
    const char *usage; // one line per form, without the tool's name
    Run run;
};

// Registers a subcommand; call from a namespace-scope object's initialiser.
bool add(const Command &command);

// Parses a whole decimal or 0x-hexadecimal number; false when it is none.
using tool_common::parse_number;

} // namespace tool
