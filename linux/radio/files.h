// Files of the radio services: written whole or not at all (a temporary
// file renamed into place), owner-only, since most of them hold keys.
#pragma once

#include <stddef.h>

namespace radio {

// Writes `length` bytes to `path` through "path.new": true when the whole
// file is in place. A link or another file at the path is replaced, never
// written through. The temporary file is removed on failure.
bool write_private(const char *path, const void *data, size_t length);

// Reads at most `cap` bytes of the regular file at `path` (not through a
// link); its length, or -1 when it cannot be read or is larger than `cap`.
long read_private(const char *path, void *buf, size_t cap);

// `dir` + "/" + `name` into `out` (of `cap` bytes); false when it does not fit.
bool join_path(char *out, size_t cap, const char *dir, const char *name);

} // namespace radio
