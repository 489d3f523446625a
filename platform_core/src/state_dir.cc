#include "state_dir.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console_write.h"
#include "spin_lock.h"
#include "tavrin_core.h"

namespace core {
namespace {

// The paths already refused in this process, so a refusal is said once.
constexpr int SAID_MAX = 4;
char g_said[SAID_MAX][64];
spin_lock g_said_lock;

bool said_before(const char *path)
{
    lock_hold hold(g_said_lock);
    for (char(&entry)[64] : g_said) {
        if (strcmp(entry, path) == 0)
            return true;
        if (entry[0] == '\0') {
            snprintf(entry, sizeof entry, "%s", path);
            return false;
        }
    }
    return false;
}

void refuse(const char *path, const char *why, const struct stat &st)
{
    if (said_before(path))
        return;
    char line[256];
    const int n = snprintf(line, sizeof line, "tavrin: %s %s (owner uid %u, mode %04o): not used\n", path, why,
                           static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_mode & 07777));
    if (n > 0)
        console_write(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

} // namespace

bool private_dir(const char *path)
{
    if (mkdir(path, 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(path, &st) != 0)
        return false;
    const char *why = nullptr;
    if (!S_ISDIR(st.st_mode))
        why = "is not a directory";
    else if (st.st_uid != geteuid())
        why = "belongs to another user";
    else if (st.st_mode & 077)
        why = "is open to other users";
    if (!why)
        return true;
    refuse(path, why, st);
    errno = EACCES;
    return false;
}

int open_private(const char *path, int flags) { return open(path, flags | O_NOFOLLOW | O_CLOEXEC, 0600); }

bool reserve_space(int fd, size_t bytes)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    if (static_cast<size_t>(st.st_size) >= bytes && st.st_blocks * 512 >= static_cast<off_t>(bytes))
        return true;
    const int error = posix_fallocate(fd, 0, static_cast<off_t>(bytes));
    if (error == 0)
        return true;
    if (error != EOPNOTSUPP && error != EINVAL) {
        errno = error;
        return false;
    }
    // A file system without fallocate: the missing bytes written as zeros.
    static const char zeros[4096] = {};
    for (size_t at = static_cast<size_t>(st.st_size); at < bytes;) {
        const size_t chunk = bytes - at < sizeof zeros ? bytes - at : sizeof zeros;
        const ssize_t n = pwrite(fd, zeros, chunk, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

} // namespace core

extern "C" int core_state_file_open(const char *name, int flags, size_t reserve)
{
    char path[128];
    if (!name || strchr(name, '/') || !core::private_dir(core::STATE_DIR) ||
        snprintf(path, sizeof path, "%s/%s", core::STATE_DIR, name) >= static_cast<int>(sizeof path))
        return -1;
    const int fd = core::open_private(path, flags);
    if (fd >= 0 && reserve && !core::reserve_space(fd, reserve)) {
        close(fd);
        return -1;
    }
    return fd;
}
