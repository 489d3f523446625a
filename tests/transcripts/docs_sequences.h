// The command sequences of the docs, as a person copies them: every
// indented block of a docs/*.md page that uses scripts/run. A block written
// as a session ("$ command" lines, each followed by what it prints) gives
// its "$ " lines; any other block gives every line, a line ending in "\"
// or inside an open single quote joined with the next. Each page's
// sequences are run, exactly as written, by the transcript
// tests/transcripts/docs-PAGE.txt.
#pragma once

#include <string>
#include <vector>

namespace transcript {

// The commands of the sequences in the Markdown `text`, in order.
std::vector<std::string> docs_commands(const std::string &text);

} // namespace transcript
