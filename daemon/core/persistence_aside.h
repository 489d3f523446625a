// What stands at the parameter file's path, and keeping it aside. Nothing
// here follows a symbolic link: a link at the path is an entry like any
// other, moved as it is, and what it points to is neither read nor changed.
#pragma once

#include <sys/types.h>

#include <time.h>

// An entry of a directory as lstat (or fstat) saw it.
struct path_entry {
    bool present;
    bool regular;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;
};

// The entry at `path`; not present when there is none (or it cannot be seen).
path_entry path_entry_at(const char *path);
// The file open on `fd`.
path_entry path_entry_of_fd(int fd);

// Whether two looks at a path saw the same thing: nothing both times, or the
// same inode with the same size and times. A save that wrote the path in
// place, even in part, changes at least its times.
bool same_entry(const path_entry &a, const path_entry &b);

// Moves `entry`, which stands at CONFIG_PATH, to CONFIG_BAD_PATH or, when
// that cannot take it, to CONFIG_BAD_SECOND_PATH; with `replace` false a
// name that already holds something is passed over. A regular file becomes
// owner-only (it may hold secrets) through a descriptor opened without
// following links. Returns the name it went to, or null when it stayed.
const char *keep_aside(const path_entry &entry, bool replace);
