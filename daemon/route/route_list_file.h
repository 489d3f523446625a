// The domestic list as a file: opened without waiting (a FIFO or a device
// at its path never holds a load), read only when it is a regular file (a
// link to one is followed) of at most DOMESTIC_LIST_MAX bytes, and cut into
// lines at their newlines alone: a NUL is a byte of its line like another.
#pragma once

#include <stddef.h>

struct list_file {
    int fd = -1;
    size_t start = 0, end = 0; // the unread bytes of `buffer`
    size_t total = 0;          // bytes read so far
    bool at_end = false;
    bool past_bound = false; // more than DOMESTIC_LIST_MAX bytes: the rest is not read
    int read_error = 0;      // errno of a failed read, which ends the file
    char buffer[16384];
};

enum {
    LIST_FILE_OPEN = 0,
    LIST_FILE_NO_OPEN = -1,     // errno says why
    LIST_FILE_NOT_REGULAR = -2, // a FIFO, device, directory or socket
    LIST_FILE_TOO_LARGE = -3,   // more than DOMESTIC_LIST_MAX bytes
};

int list_file_open(list_file *file, const char *path);
// The next line: its bytes before the newline and their number. A line
// longer than the buffer is read to its newline but given as its first
// DOMESTIC_LINE_MAX + 1 bytes, so its length still shows it is too long.
// False at the end of the file (or of what is read of it).
bool list_file_line(list_file *file, const char **line, size_t *length);
void list_file_close(list_file *file);
