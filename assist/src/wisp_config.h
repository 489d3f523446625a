// Reading the WISP service's configuration file: items "name=value;;", a
// line may hold several. Internal to libassist; the tests and the fuzz
// target call these directly.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace assist {

// Longest value kept of an item; a longer one is cut to this length.
constexpr size_t WISP_VALUE_MAX = 63;
// Bytes of the file read at most; the rest is not read, as if the file ended
// there.
constexpr size_t WISP_FILE_MAX = 256 * 1024;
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

// Size of the BSSID text kept from the "bssid=" value.
constexpr size_t WISP_BSSID_TEXT = 32;

// Opens the file at `path` as get_ass_wisp_bssid does: read-only,
// close-on-exec, without waiting (a FIFO's open does not wait for a writer).
// The descriptor, or -1 when it cannot be opened or is not a regular file.
int wisp_config_open(const char *path);

// The file's reader, fed its bytes in runs of any size: it cuts them into
// pieces as a line reader with a 1024-byte buffer does (up to a line end or
// WISP_PIECE_MAX characters) and reads the items of each piece.
class wisp_reader {
public:
    wisp_reader();
    // Takes the next `size` bytes; false once a BSSID item was read, after
    // which no more are taken.
    bool feed(const char *bytes, size_t size);
    // After the last bytes: 0 with the BSSID in `out`, or
    // get_ass_wisp_bssid's NOT_ENABLED (-3), NO_BSSID (-4, none or an empty
    // one) or BAD_BSSID (-5, it does not parse); `out` is untouched on
    // failure.
    int finish(uint8_t *out);

private:
    void take_piece();

    char piece_[WISP_PIECE_MAX + 1];
    size_t length_;
    bool enabled_;
    bool done_;
    char bssid_[WISP_BSSID_TEXT];
};

} // namespace assist
