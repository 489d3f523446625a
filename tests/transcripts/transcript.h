// A transcript: what a person types at the simulated router and what the
// tools answer, kept as a readable file (tests/transcripts/*.txt) and run
// against a running system by transcript_run.
//
//   # Title and notes: lines starting with "#" before the first command.
//   # secret: a-new-passphrase     (printed nowhere; no output may hold it)
//   # system: none                 (no system is started for this one)
//
//   $ scripts/run tavrin clock set "2026-12-18 23:30"   # a Friday night
//   local  2026-12-18 23:30:{n} Fri
//   ...
//   $ scripts/run tavrin ipc 257 buf:1
//   result -22: ...
//   [exit 1]
//
// A command is a "$ " line and the "> " lines right after it (the rest of a
// command of several lines). Every following line, up to the next command,
// is the output the command prints (standard output and error as they
// come), except "[exit N]", its exit status when not 0, and "## " lines,
// comments. Blank lines at the end of an output are not compared.
//
// Only what truly varies is written as a placeholder: {n} an integer
// (uptimes, seconds, counts that follow the machine's clock), {pid} a
// process id, {time} HH:MM:SS, {hex} hexadecimal digits, {...} any text to
// the end of what follows it. Every other character stands for itself.
#pragma once

#include <string>
#include <vector>

namespace transcript {

struct step {
    int line = 0;        // of the "$ " line in the file
    std::string command; // its lines joined with "\n"
    std::vector<std::string> expected;
    int status = 0;
};

struct file {
    std::vector<std::string> header;
    std::vector<std::string> secrets;
    bool start_system = true;
    std::vector<step> steps;
};

// Parses `text`; false with *problem set ("line 12: ...") when it is no
// transcript.
bool parse(const std::string &text, file *out, std::string *problem);

// Whether `actual` is what `expected` (with its placeholders) describes.
bool line_matches(const std::string &expected, const std::string &actual);

// The lines of `text`, without their line ends; blank lines at the end
// dropped.
std::vector<std::string> lines_of(const std::string &text);

// `text` with every secret replaced by "<secret>".
std::string masked(std::string text, const std::vector<std::string> &secrets);

} // namespace transcript
