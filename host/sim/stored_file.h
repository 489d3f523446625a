// A simulated service's state kept whole in a file, so that it survives a
// restart of the service.
#pragma once

#include <cstddef>
#include <string>

namespace tavrin_sim {

// Fills `data` from `path` when the file holds exactly `size` bytes; false,
// with `data` untouched, when it is missing or of another size. Every copy
// on the way is wiped.
bool read_stored(const std::string &path, void *data, size_t size);

// Writes `size` bytes to `path`, creating the directories above it: through
// a temporary file renamed into place, so a reader never sees half of it.
// The file and the temporary one are owner-only (0600), whatever the umask,
// and the bytes are written straight from `data` (no buffer keeps a copy),
// so a file may hold a secret.
bool write_stored(const std::string &path, const void *data, size_t size);

} // namespace tavrin_sim
