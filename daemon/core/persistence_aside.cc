#include "persistence_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include "persistence.h"

namespace {

path_entry entry_of(const struct stat &st)
{
    path_entry e{};
    e.present = true;
    e.regular = S_ISREG(st.st_mode);
    e.device = st.st_dev;
    e.inode = st.st_ino;
    e.size = st.st_size;
    e.modified = st.st_mtim;
    e.changed = st.st_ctim;
    return e;
}

bool same_time(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The file that moved to `name` becomes owner-only; opened without following
// a link and checked to be that file, so no other file's mode changes.
void owner_only(const char *name, const path_entry &entry)
{
    const int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    const path_entry opened = path_entry_of_fd(fd);
    if (opened.regular && opened.device == entry.device && opened.inode == entry.inode)
        fchmod(fd, 0600);
    close(fd);
}

} // namespace

path_entry path_entry_at(const char *path)
{
    struct stat st {};
    return lstat(path, &st) == 0 ? entry_of(st) : path_entry{};
}

path_entry path_entry_of_fd(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 ? entry_of(st) : path_entry{};
}

bool same_entry(const path_entry &a, const path_entry &b)
{
    if (!a.present || !b.present)
        return a.present == b.present;
    return a.regular == b.regular && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           same_time(a.modified, b.modified) && same_time(a.changed, b.changed);
}

const char *keep_aside(const path_entry &entry, bool replace)
{
    const char *const names[] = {CONFIG_BAD_PATH, CONFIG_BAD_SECOND_PATH};
    for (const char *name : names) {
        if (!replace && path_entry_at(name).present)
            continue;
        // rename moves the entry itself: a link stays a link, and over a
        // link at `name` it replaces the link, not what it points to.
        if (rename(CONFIG_PATH, name) != 0)
            continue;
        if (entry.regular)
            owner_only(name, entry);
        return name;
    }
    return nullptr;
}
