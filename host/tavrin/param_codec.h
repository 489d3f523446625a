// How one key's value is written in the parameter file and read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "param_tree.h"

namespace tavrin_impl {
namespace param {

// The file form of the `key.width` bytes at `at`. Always a form that
// decode() accepts: an unterminated text is cut to width - 1 bytes, an hour
// or minute out of range is written as 23 or 59.
std::string encode(const key_desc &key, const uint8_t *at);

// The bytes that `value` (trimmed) stands for, `key.width` of them. False
// with a reason in *why when the value does not fit the key.
bool decode(const key_desc &key, const std::string &value, std::vector<uint8_t> *out, std::string *why);

// `s` without the spaces and tabs at its ends.
std::string trim(const std::string &s);

// Length of the well-formed UTF-8 sequence at text[i] (2 to 4 bytes), or 0.
size_t utf8_sequence(const uint8_t *text, size_t length, size_t i);

} // namespace param
} // namespace tavrin_impl
