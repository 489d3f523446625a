/*
 * Reads a transcript into its header and steps, and compares single output lines with what a step
 * expects. parse splits the text with lines_of and goes through it once, its state being the step
 * last opened. line_matches checks a line by recursion through match_from, and masked hides
 * secrets in text. No state is kept between calls.
 */
#include "transcript.h"

#include <cctype>
#include <cstring>

namespace transcript {
namespace {

bool starts_with(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// Matches actual[at...] against expected[from...]; placeholders backtrack.
bool match_from(const std::string &expected, size_t from, const std::string &actual, size_t at)
{
    if (from == expected.size())
        return at == actual.size();
    if (expected[from] == '{') {
        struct placeholder {
            const char *token;
            bool (*accepts)(const std::string &text);
        };
        static const placeholder placeholders[] = {
            {"{n}",
             [](const std::string &t) {
                 // A lone "-" is refused, as its size of 1 is not greater than the 1 skipped for
                 // the sign; "-22" passes.
                 const size_t digits = t[0] == '-' ? 1 : 0;
                 return t.size() > digits && t.find_first_not_of("0123456789", digits) == std::string::npos;
             }},
            {"{pid}", [](const std::string &t) { return t.find_first_not_of("0123456789") == std::string::npos; }},
            {"{hex}", [](const std::string &t) { return t.find_first_not_of("0123456789abcdef") == std::string::npos; }},
            {"{time}",
             [](const std::string &t) {
                 return t.size() == 8 && t[2] == ':' && t[5] == ':' &&
                        t.find_first_not_of("0123456789:") == std::string::npos;
             }},
            {"{...}", [](const std::string &) { return true; }},
        };
        for (const placeholder &p : placeholders) {
            const size_t length = std::strlen(p.token);
            if (expected.compare(from, length, p.token) != 0)
                continue;
            const bool may_be_empty = std::strcmp(p.token, "{...}") == 0;
            // The longest piece is tried first and shortened until the rest of the line matches
            // too: "{n}0" against "100" fails with the piece "100", then matches with "10".
            for (size_t end = actual.size(); end + (may_be_empty ? 0 : 1) > at; --end) {
                const std::string piece = actual.substr(at, end - at);
                if ((may_be_empty || !piece.empty()) && p.accepts(piece) &&
                    match_from(expected, from + length, actual, end))
                    return true;
                // end is unsigned, so a step below 0 would wrap to a huge value and the loop would
                // go on.
                if (end == 0)
                    break;
            }
            return false;
        }
    }
    // A brace that starts no known placeholder comes down to here and stands for itself.
    return at < actual.size() && expected[from] == actual[at] && match_from(expected, from + 1, actual, at + 1);
}

} // namespace

bool line_matches(const std::string &expected, const std::string &actual)
{
    return match_from(expected, 0, actual, 0);
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    // A final newline opens no further line: "a\nb\n" gives two lines.
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
        lines.pop_back();
    return lines;
}

// Results are appended to *out, so it has to come in fresh; after a failure it may hold the part
// read so far. Until the first command current is null and only notes or empty lines are taken.
bool parse(const std::string &text, file *out, std::string *problem)
{
    const std::vector<std::string> lines = lines_of(text);
    step *current = nullptr;
    bool in_command = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        if (!current) {
            if (starts_with(l, "$ ")) {
                // falls through to the command below
            } else if (l.empty() || l[0] == '#') {
                out->header.push_back(l);
                if (starts_with(l, "# secret: "))
                    out->secrets.push_back(l.substr(10));
                if (l == "# system: none")
                    out->start_system = false;
                continue;
            } else {
                *problem = where + "only notes (#) come before the first command";
                return false;
            }
        }
        if (starts_with(l, "$ ")) {
            out->steps.push_back(step{});
            // Taken anew after each push_back, which may move the steps and leave an older pointer
            // dangling.
            current = &out->steps.back();
            current->line = static_cast<int>(i + 1);
            current->command = l.substr(2);
            in_command = true;
            continue;
        }
        // This holds only directly after the command's own lines; once another line has come
        // between, a "> " line is compared as output.
        if (in_command && starts_with(l, "> ")) {
            current->command += "\n" + l.substr(2);
            continue;
        }
        in_command = false;
        if (starts_with(l, "## "))
            continue;
        if (starts_with(l, "[exit ") && l.back() == ']') {
            // 6 skips "[exit " and 7 also counts the closing bracket: "[exit 12]" has 9
            // characters, which leaves 2 for the number. "[exit ]" leaves none and is refused
            // below.
            const std::string number = l.substr(6, l.size() - 7);
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
                *problem = where + "[exit N] wants a number";
                return false;
            }
            current->status = std::stoi(number);
            continue;
        }
        current->expected.push_back(l);
    }
    // lines_of drops the blank lines at the end of a text, so an expected output must lose its
    // own, such as the one before the next command, for the line counts to agree.
    for (step &s : out->steps)
        while (!s.expected.empty() && s.expected.back().find_first_not_of(" \t") == std::string::npos)
            s.expected.pop_back();
    // An empty text is refused here too, since the loop above has nothing to read.
    if (out->steps.empty()) {
        *problem = "no command";
        return false;
    }
    return true;
}

std::string masked(std::string text, const std::vector<std::string> &secrets)
{
    for (const std::string &secret : secrets) {
        // An empty string is found at every position, so replacing it would never end.
        if (secret.empty())
            continue;
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
            text.replace(at, secret.size(), "<secret>");
    }
    return text;
}

} // namespace transcript
