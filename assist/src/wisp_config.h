// Reading the WISP service's configuration file: items "name=value;;", a
// line may hold several. Internal to libassist; the tests and the fuzz
// target call these directly.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

namespace assist {

// Longest value kept of an item; a longer one is cut to this length.
constexpr size_t WISP_VALUE_MAX = 63;
// Characters read at a time: a longer line is read in pieces, and each piece
// counts as a line.
constexpr size_t WISP_PIECE_MAX = 1023;

// The value of the first item `marker` (e.g. "bssid=") in `line`, found by a
// plain substring search, into `value` (WISP_VALUE_MAX + 1 bytes, zeroed
// first). False, with `value` all zero, when the marker is absent or no
// ";;" follows it.
bool wisp_conf_item(const char *line, const char *marker, char *value);

// The value of "enable=" as a decimal integer, as a C library reads one
// (leading blanks, one sign, digits up to the first other character, none
// is 0), without overflowing: whether it is exactly 1.
bool wisp_enable_is_one(const char *value);

// Parses six hexadecimal bytes of one or two digits separated by ":" from
// the first `size` bytes of `text` (it ends there or at a NUL) into `out`;
// false, with `out` untouched, for anything else.
bool wisp_parse_bssid(const char *text, size_t size, uint8_t *out);

// Reads the stream as get_ass_wisp_bssid reads the file: 0 with the BSSID
// in `out`, or get_ass_wisp_bssid's NOT_ENABLED (-3), NO_BSSID (-4, none or
// an empty one) or BAD_BSSID (-5, it does not parse); `out` is untouched on
// failure.
int wisp_bssid_from(FILE *in, uint8_t *out);

} // namespace assist
