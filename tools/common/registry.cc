/*
 * Words the outcome of a subcommand for a person: result lines, usage text and the version. A
 * negative code is looked up in the command's result table, and an entry that names a peer adds a
 * fresh look at that socket path, so the text describes the moment of printing, not of the failed
 * call.
 */
#include "registry.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tool {

bool peer_listens(const char *path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // An equal length is refused too, as strcpy below also writes the NUL.
    if (std::strlen(path) >= sizeof addr.sun_path)
        return false;
    std::strcpy(addr.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The connection is only a probe: it is closed at once with nothing sent.
    const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

std::string peer_state(const char *path)
{
    struct stat st {};
    const std::string p = path;
    // lstat does not follow links, so a symbolic link to a live socket is reported as not a
    // socket.
    if (lstat(path, &st) != 0)
        return errno == ENOENT ? "no server at " + p : p + ": " + std::strerror(errno);
    if (!S_ISSOCK(st.st_mode))
        return p + " is not a socket";
    if (!peer_listens(path))
        return "nothing listens at " + p + " (a stale socket)";
    return "a server answers at " + p;
}

std::string result_meaning_text(int code, const result_meaning *results)
{
    if (code >= 0 || !results)
        return "";
    for (const result_meaning *r = results; r->meaning; ++r)
        if (r->code == code)
            return r->peer ? std::string(r->meaning) + ": " + peer_state(r->peer) : r->meaning;
    return "not a result the function's table lists";
}

std::string result_line(int code, const result_meaning *results)
{
    std::string line = "result " + std::to_string(code);
    const std::string meaning = result_meaning_text(code, results);
    if (!meaning.empty())
        line += ": " + meaning;
    return line;
}

void print_usage(FILE *out, const char *tool, const char *usage)
{
    // Each form starts "  name"; continuation lines are indented further.
    for (const char *line = usage; *line;) {
        const char *end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        const std::string text(line, length);
        // With tool "tavrin", "  vpn ARGS" prints as "  tavrin vpn ARGS"; other lines shift right
        // by 7, the name plus its space, so columns stay aligned.
        if (text.size() > 2 && text.compare(0, 2, "  ") == 0 && text[2] != ' ')
            std::fprintf(out, "  %s %s\n", tool, text.c_str() + 2);
        else
            std::fprintf(out, "%*s%s\n", static_cast<int>(std::strlen(tool)) + 1, "", text.c_str());
        line += length + (end ? 1 : 0);
    }
}

int usage_failure(const char *tool, const char *name, const std::string &message)
{
    // The usage is one --help away: the message stays one line.
    std::fprintf(stderr, "%s %s: %s; see %s %s --help\n", tool, name, message.c_str(), tool, name);
    return 2;
}

int print_version(const char *tool)
{
    std::printf("%s %s\n", tool, ORVANE_VERSION);
    return 0;
}

bool is_help(const std::string &arg) { return arg == "--help" || arg == "-h"; }

} // namespace tool
