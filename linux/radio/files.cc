#include "files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text.h"

namespace radio {

bool join_path(char *out, size_t cap, const char *dir, const char *name)
{
    text_out o;
    out_init(&o, out, cap);
    out_str(&o, dir);
    out_str(&o, "/");
    out_str(&o, name);
    return out_ok(&o);
}

bool write_private(const char *path, const void *data, size_t length)
{
    char temp[160];
    text_out o;
    out_init(&o, temp, sizeof temp);
    out_str(&o, path);
    out_str(&o, ".new");
    if (!out_ok(&o))
        return false;
    unlink(temp);
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const char *p = static_cast<const char *>(data);
    size_t done = 0;
    bool ok = true;
    while (ok && done < length) {
        const ssize_t n = write(fd, p + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp, path) != 0) {
        unlink(temp);
        return false;
    }
    return true;
}

long read_private(const char *path, void *buf, size_t cap)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > cap) {
        close(fd);
        return -1;
    }
    size_t done = 0;
    char *p = static_cast<char *>(buf);
    for (;;) {
        if (done == cap) {
            char extra;
            const ssize_t more = read(fd, &extra, 1);
            close(fd);
            return more == 0 ? static_cast<long>(done) : -1;
        }
        const ssize_t n = read(fd, p + done, cap - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return n == 0 ? static_cast<long>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
}

} // namespace radio
