// The platform's directories in /tmp (the state directory and the bus's):
// shared with every user of the machine, so one that another user made
// first, or made open to others, is never used.
#pragma once

#include <stddef.h>
#include <sys/types.h>

namespace core {

// The platform's state directory; the bus's is inside it.
constexpr const char *STATE_DIR = "/tmp/.tavrin";

// Makes `path` (mode 0700) when it is missing, then checks it without
// following a link: a directory of the running user that no one else may
// enter. False otherwise, after one console line naming the path and its
// owner (once per path and process).
bool private_dir(const char *path);

// Opens `path` inside a directory checked by private_dir, never through a
// link (O_NOFOLLOW), close-on-exec, created owner-only with O_CREAT.
int open_private(const char *path, int flags);

// Gives the file behind `fd` at least `bytes` of reserved space, so that
// a shared mapping of it never faults for want of a block (a full RAM file
// system raises SIGBUS there). False, errno set (ENOSPC), when it cannot.
bool reserve_space(int fd, size_t bytes);

} // namespace core
