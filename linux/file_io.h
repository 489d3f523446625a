// Small files of the platform: read whole, written whole (a temporary file
// beside the target, then rename), never through a link or into a FIFO.
#pragma once

#include <stddef.h>
#include <sys/types.h>

namespace tavrin_linux {

// Reads the regular file at `path` into `buffer` (at most `size` bytes).
// The number of bytes read (`size` when the file may be longer); -errno on
// failure: -ENOENT when there is none, -EINVAL when it is no regular file.
ssize_t read_small_file(const char *path, char *buffer, size_t size);

// The same for a file that must fit whole and is not reached through a
// link: its length; -EFBIG when it holds more than `size` bytes.
ssize_t read_whole_file(const char *path, void *buffer, size_t size);

// Replaces the file at `path` by `size` bytes of `data` with mode `mode`:
// written to a temporary file in the same directory, flushed, renamed over
// the old one, so a reader sees the old file or the new one whole. A link
// or a directory at the path is not followed or replaced. 0, or -errno.
int write_file_atomic(const char *path, const void *data, size_t size, mode_t mode);

// Makes the directory `path` and its parents with `mode`. 0 when it is a
// directory afterwards, else -errno.
int make_dirs(const char *path, mode_t mode);

// make_dirs (with `mode`) for a directory of the platform's own under a
// shared one such as /tmp: afterwards it must be a directory (not a link)
// of this user that no other may write, or another user could swap the
// files in it. 0, or -errno (-EPERM for one that fails the test).
int own_dir(const char *path, mode_t mode = 0755);

// Opens (creating it owner-only) and write-locks the file at `path`, waiting
// for another process's lock: the descriptor, closed to unlock; -errno.
int lock_file(const char *path);

// Joins a directory and a file name into `out` (`size` bytes); false when it
// does not fit.
bool join_path(char *out, size_t size, const char *dir, const char *name);

} // namespace tavrin_linux
