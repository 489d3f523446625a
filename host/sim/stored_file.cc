#include "stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavrin_sim {
namespace {

// Creates every missing directory above `path`.
void make_parents(const std::string &path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string dir = path.substr(0, at);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

} // namespace

bool read_stored(const std::string &path, void *data, size_t size)
{
    // Read without a stdio buffer, through a staging area that is wiped: a
    // store may hold passwords or keys, and a freed buffer would keep them.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<unsigned char> content(size + 1); // one more byte shows a longer file
    size_t n = 0;
    while (n < content.size()) {
        const ssize_t got = read(fd, content.data() + n, content.size() - n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        n += static_cast<size_t>(got);
    }
    close(fd);
    if (n == size)
        std::memcpy(data, content.data(), size);
    explicit_bzero(content.data(), content.size());
    return n == size;
}

bool write_stored(const std::string &path, const void *data, size_t size)
{
    // Without a stdio buffer: some stored state holds Wi-Fi keys, and the
    // buffer would keep a copy after the write.
    make_parents(path);
    const std::string temp = path + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A temporary file left behind by an older writer may have other bits.
    bool ok = fchmod(fd, 0600) == 0;
    const char *p = static_cast<const char *>(data);
    for (size_t left = size; ok && left > 0;) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temp.c_str());
    return false;
}

} // namespace tavrin_sim
