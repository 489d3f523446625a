/*
 * Words a file error and, when ORVANE_SANDBOX_ROOT is set, adds a hint on how the sandbox changes
 * what the path means. The hint depends on the path: a directory the sandbox replaces, a relative
 * path, or anything else.
 */
#include "sandbox_path.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tool {
namespace {

bool under(const std::string &path, const char *dir)
{
    const size_t n = std::strlen(dir);
    // The character after the prefix must end the path or be a slash, so "/tmpfile" is not under
    // "/tmp".
    return path.compare(0, n, dir) == 0 && (path.size() == n || path[n] == '/');
}

} // namespace

std::string file_problem(const std::string &path, int error)
{
    std::string text = path + ": " + std::strerror(error);
    const char *root = std::getenv("ORVANE_SANDBOX_ROOT");
    // Only errors that a different view of the file system can explain get the hint.
    if (!root || !*root || (error != ENOENT && error != EACCES && error != ENOTDIR))
        return text;
    const std::string r = root;
    for (const char *own : {"/tmp", "/app"})
        if (under(path, own))
            return text + " (" + own + " here is the sandbox's own, " + r + own + "; the machine's " + own +
                   " is not seen: put the file there or give it on standard input)";
    if (!path.empty() && path[0] != '/') {
        char cwd[PATH_MAX];
        const std::string here = getcwd(cwd, sizeof cwd) ? cwd : "?";
        return text + " (a relative path starts at " + here + " in the sandbox)";
    }
    return text + " (this command runs in a sandbox that shows the checkout and the machine's directories "
                  "read-only, but not /run, /work or the machine's own /tmp and /app)";
}

} // namespace tool
