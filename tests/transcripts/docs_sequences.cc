/*
 * Finds the indented blocks of a Markdown text and turns those that mention scripts/run into shell
 * commands. docs_commands collects a block line by line and, when other text or the end of the
 * input closes it, passes it to block_commands, which keeps joining lines while goes_on finds the
 * command unfinished.
 */
#include "docs_sequences.h"

#include "transcript.h"

namespace transcript {
namespace {

bool blank(const std::string &line) { return line.find_first_not_of(" \t") == std::string::npos; }

std::string trimmed_right(const std::string &text)
{
    const size_t end = text.find_last_not_of(" \t");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// Whether a command goes on in the next line: a "\" at its end, or a
// single quote left open (outside double quotes and comments).
bool goes_on(const std::string &command)
{
    if (!command.empty() && command.back() == '\\')
        return true;
    bool single = false, dbl = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == '\'' && !dbl) {
            single = !single;
        } else if (c == '"' && !single) {
            dbl = !dbl;
        } else if (c == '\n') {
            continue;
        } else if (c == '#' && !single && !dbl && (i == 0 || command[i - 1] == ' ' || command[i - 1] == '\n')) {
            // A comment runs to the end of its line.
            const size_t end = command.find('\n', i);
            if (end == std::string::npos)
                break;
            // Skipping the comment keeps its quotes out of the count: the apostrophe in "ls #
            // don't" opens nothing. The loop's own step then passes the newline found here.
            i = end;
        }
    }
    return single;
}

std::vector<std::string> block_commands(const std::vector<std::string> &block)
{
    // One "$ " line anywhere makes the whole block a session, so its other lines count as output
    // unless they continue a command.
    bool session = false;
    for (const std::string &l : block)
        session = session || l.rfind("$ ", 0) == 0;
    std::vector<std::string> commands;
    bool open = false;
    for (const std::string &raw : block) {
        const std::string l = trimmed_right(raw);
        if (open) {
            commands.back() += "\n" + l;
        } else if (session ? l.rfind("$ ", 0) == 0 : !blank(l)) {
            commands.push_back(session ? l.substr(2) : l);
        } else {
            continue;
        }
        // The whole command is scanned again, as a quote opened several lines up may still be
        // open.
        open = goes_on(commands.back());
    }
    return commands;
}

} // namespace

std::vector<std::string> docs_commands(const std::string &text)
{
    std::vector<std::string> commands;
    std::vector<std::string> block;
    bool fenced = false;
    auto finish = [&] {
        // Blank lines are stored before it is known whether the block goes on, so those after its
        // last line are dropped here.
        while (!block.empty() && blank(block.back()))
            block.pop_back();
        bool uses_run = false;
        for (const std::string &l : block)
            uses_run = uses_run || l.find("scripts/run") != std::string::npos;
        if (uses_run)
            for (const std::string &c : block_commands(block))
                commands.push_back(c);
        block.clear();
    };
    for (const std::string &line : lines_of(text + "\n")) {
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            continue;
        }
        if (fenced)
            continue;
        if (line.rfind("    ", 0) == 0) {
            block.push_back(line.substr(4));
        } else if (blank(line) && !block.empty()) {
            block.push_back("");
        } else {
            finish();
        }
    }
    // A block that reaches the end of the text has no later line to close it.
    finish();
    return commands;
}

} // namespace transcript
