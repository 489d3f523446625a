// Text that grows on the heap as it is written: a parameter file being
// formatted, or read in. A failed allocation marks it failed; every later
// addition is then ignored, so a writer checks once at the end.
#pragma once

#include <stddef.h>

namespace core {

struct text_out {
    char *data;
    size_t length;
    size_t room;
    bool failed;

    void add(const char *bytes, size_t count);
    void add(const char *text);
    void add(char c) { add(&c, 1); }
    void add_format(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Room for `count` more bytes at data + length (false when failed).
    bool reserve(size_t count);
    // Frees the text; the object is empty again.
    void release();
};

} // namespace core
