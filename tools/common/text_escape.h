// How the tools show texts that come from records, which may hold any bytes:
// valid UTF-8 passes unchanged; control characters, DEL and bytes of no
// valid sequence are escaped, as \xNN in the text form and as \u00NN (the
// character of the same number) in JSON, which any JSON reader takes.
#pragma once

#include <cstddef>
#include <string>

namespace tool {

// The text of a fixed field of a record: the bytes up to its first NUL (all
// `size` bytes when it has none).
std::string field_text(const char *field, size_t size);

// The contents of a JSON string for `text` (quotes and backslashes escaped
// too).
std::string json_string(const std::string &text);
// The text form: the same, with \xNN for what cannot be shown and for a
// backslash, so that the form reads back unambiguously.
std::string plain_text(const std::string &text);

} // namespace tool
