// Why a file named on a command line could not be opened, in words that
// account for the sandbox the system's commands run in (scripts/sandbox,
// which sets ORVANE_SANDBOX_ROOT): there /tmp and /app are the sandbox's
// own, relative paths start where the command runs, and the rest of the
// machine is seen read-only or not at all. A person who prepared
// /tmp/key on the machine is told that this /tmp is another one.
#pragma once

#include <string>

namespace tool {

// "PATH: No such file or directory", and when the command runs in a
// sandbox and the file is missing or unreadable, what the sandbox shows of
// that path: "(/tmp here is the sandbox's own, .../build/run-root/tmp; the
// machine's /tmp is not seen: give the file on standard input or put it
// there)".
std::string file_problem(const std::string &path, int error);

} // namespace tool
