// How one key's value is written in the parameter file and read back.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "param_tree.h"
#include "text_out.h"

namespace core {
namespace param {

// A reason a value was refused, for the reader's message.
constexpr size_t WHY_MAX = 96;

// Appends the file form of the `key.width` bytes at `at`. Always a form
// that decode() accepts: an unterminated text is cut to width - 1 bytes, an
// hour or minute out of range is written as 23 or 59.
void encode(const key_desc &key, const uint8_t *at, text_out *out);

// Checks that `value` (`length` bytes, trimmed) fits the key and, when `out`
// is not null, writes the `key.width` bytes it stands for there. False with
// a reason in `why` (WHY_MAX bytes) when it does not fit; then nothing was
// written.
bool decode(const key_desc &key, const char *value, size_t length, uint8_t *out, char *why);

// `text` (`*length` bytes) without the spaces and tabs at its ends.
const char *trim(const char *text, size_t *length);

// Length of the well-formed UTF-8 sequence at text[i] (2 to 4 bytes), or 0.
size_t utf8_sequence(const uint8_t *text, size_t length, size_t i);

} // namespace param
} // namespace core
