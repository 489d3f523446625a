// Band names and fixed-field texts shared by the exported families.
#pragma once

#include <stddef.h>
#include <string.h>

namespace assist {

constexpr int BANDS = 2;

// "2.4G" is band 0, "5G" band 1, compared exactly; anything else is -1.
inline int band_from_text(const char *text)
{
    if (strcmp(text, "2.4G") == 0)
        return 0;
    if (strcmp(text, "5G") == 0)
        return 1;
    return -1;
}

inline const char *band_text(int band) { return band == 0 ? "2.4G" : "5G"; }

// Copies at most `max` characters of `text` (a field that may lack its NUL)
// into `field`, which the caller zeroed (a field of more than `max` bytes
// is left ending in a NUL).
inline void copy_bounded(char *field, const char *text, size_t max) { memcpy(field, text, strnlen(text, max)); }

// Writes `text` with its NUL and nothing more: the rest of the field keeps
// what it held. The caller makes sure the text fits.
inline void put_text(char *field, const char *text) { memcpy(field, text, strlen(text) + 1); }

// Whether the text in `field` (of `size` bytes) is exactly `word`; reads no
// further than the field even when it holds no NUL.
inline bool field_is(const char *field, size_t size, const char *word)
{
    return strlen(word) < size && strncmp(field, word, size) == 0;
}

} // namespace assist
