/*
 * Handles small files and directories through plain system calls and reports failure as a negative
 * errno. Both readers share one loop and differ only in open flags and in how they treat a file
 * longer than the buffer. The writer fills a temporary file and renames it over the target only
 * when each step before has succeeded. own_dir builds on make_dirs and then tests what is there,
 * and lock_file returns a descriptor that holds the lock while it stays open.
 */
#include "file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin_linux {

namespace {

// Reads at most `size` bytes; with `whole`, a byte more means -EFBIG.
ssize_t read_regular(const char *path, int flags, char *buffer, size_t size, bool whole)
{
    // O_NONBLOCK: a FIFO at the path must not hang the caller.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
    if (fd < 0)
        return -errno;
    struct stat st;
    // Tested on the open descriptor rather than the path, so the file checked is the file read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -EINVAL;
    }
    size_t got = 0;
    for (;;) {
        char extra;
        // With `whole`, a full buffer leads to one more read, of a single byte: for size 4, a
        // 4-byte file ends there and returns 4, while a 5-byte file gives -EFBIG.
        const bool last = got == size;
        if (last && !whole)
            break;
        const ssize_t n = last ? read(fd, &extra, 1) : read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            close(fd);
            return -e;
        }
        if (n == 0)
            break;
        if (last) {
            close(fd);
            return -EFBIG;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    return static_cast<ssize_t>(got);
}

} // namespace

ssize_t read_small_file(const char *path, char *buffer, size_t size)
{
    return read_regular(path, 0, buffer, size, false);
}

ssize_t read_whole_file(const char *path, void *buffer, size_t size)
{
    return read_regular(path, O_NOFOLLOW, static_cast<char *>(buffer), size, true);
}

int write_file_atomic(const char *path, const void *data, size_t size, mode_t mode)
{
    struct stat st;
    if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode))
        return -EEXIST;
    char temp[256];
    if (snprintf(temp, sizeof temp, "%s.new%d", path, static_cast<int>(getpid())) >= static_cast<int>(sizeof temp))
        return -ENAMETOOLONG;
    unlink(temp); // one left by an earlier process of the same pid
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    // The mode given to open is cut by the umask; fchmod sets it exactly.
    int result = fchmod(fd, mode) == 0 ? 0 : -errno;
    const char *p = static_cast<const char *>(data);
    size_t done = 0;
    while (result == 0 && done < size) {
        const ssize_t n = write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as an error, or the loop could spin forever.
        if (n <= 0)
            result = n < 0 ? -errno : -EIO;
        else
            done += static_cast<size_t>(n);
    }
    // The data must reach storage before the rename, or a power loss could leave the new name on
    // incomplete contents.
    if (result == 0 && fsync(fd) != 0)
        result = -errno;
    if (close(fd) != 0 && result == 0)
        result = -errno;
    if (result == 0 && rename(temp, path) != 0)
        result = -errno;
    if (result != 0)
        unlink(temp);
    return result;
}

int make_dirs(const char *path, mode_t mode)
{
    char part[256];
    const size_t n = strlen(path);
    if (n == 0 || n >= sizeof part)
        return -ENAMETOOLONG;
    memcpy(part, path, n + 1);
    // Starts at 1 so that a leading slash is not cut to an empty path, and runs to the terminator
    // so that the last part is made too: "/a/b" makes "/a", then "/a/b".
    for (size_t i = 1; i <= n; ++i) {
        if (part[i] != '/' && part[i] != '\0')
            continue;
        const char kept = part[i];
        part[i] = '\0';
        if (mkdir(part, mode) != 0 && errno != EEXIST)
            return -errno;
        part[i] = kept;
    }
    struct stat st;
    if (stat(path, &st) != 0)
        return -errno;
    return S_ISDIR(st.st_mode) ? 0 : -ENOTDIR;
}

int own_dir(const char *path, mode_t mode)
{
    const int made = make_dirs(path, mode);
    if (made != 0)
        return made;
    struct stat st;
    if (lstat(path, &st) != 0)
        return -errno;
    // lstat does not follow a link, so a link fails here as no directory. Mode 0755 passes; 0775
    // fails on the group's write bit.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022) != 0)
        return -EPERM;
    return 0;
}

int lock_file(const char *path)
{
    const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return -errno;
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // l_start and l_len are 0, which locks the whole file. The lock belongs to the process:
    // closing any other descriptor of this file in it drops the lock as well.
    while (fcntl(fd, F_SETLKW, &lock) != 0) {
        if (errno == EINTR)
            continue;
        const int e = errno;
        close(fd);
        return -e;
    }
    return fd;
}

bool join_path(char *out, size_t size, const char *dir, const char *name)
{
    const int n = snprintf(out, size, "%s/%s", dir, name);
    return n > 0 && static_cast<size_t>(n) < size;
}

} // namespace tavrin_linux
