#include "route_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <errno.h>
#include <string.h>

#include "static_route.h"

namespace {

// What is kept of a line that does not fit the buffer: enough to show it
// is too long and to name it by its start.
constexpr size_t LINE_HEAD = DOMESTIC_LINE_MAX + 1;
static_assert(LINE_HEAD < sizeof(list_file::buffer), "a whole list line fits the buffer");

ssize_t read_some(int fd, char *into, size_t size)
{
    ssize_t n;
    do
        n = read(fd, into, size);
    while (n < 0 && errno == EINTR);
    return n;
}

// Appends what the file has next, within the bound.
void fill(list_file *file)
{
    const size_t left = DOMESTIC_LIST_MAX - file->total;
    if (left == 0) {
        // One byte more tells a file that grew since it was opened.
        char probe;
        if (read_some(file->fd, &probe, 1) > 0)
            file->past_bound = true;
        file->at_end = true;
        return;
    }
    const size_t room = sizeof file->buffer - file->end;
    const ssize_t n = read_some(file->fd, file->buffer + file->end, room < left ? room : left);
    if (n <= 0) {
        file->read_error = n < 0 ? errno : 0;
        file->at_end = true;
        return;
    }
    file->end += static_cast<size_t>(n);
    file->total += static_cast<size_t>(n);
}

} // namespace

int list_file_open(list_file *file, const char *path)
{
    *file = list_file{};
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return LIST_FILE_NO_OPEN;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return LIST_FILE_NO_OPEN;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > DOMESTIC_LIST_MAX) {
        close(fd);
        return S_ISREG(st.st_mode) ? LIST_FILE_TOO_LARGE : LIST_FILE_NOT_REGULAR;
    }
    file->fd = fd;
    return LIST_FILE_OPEN;
}

bool list_file_line(list_file *file, const char **line, size_t *length)
{
    size_t scanned = 0; // bytes of the line known to hold no newline
    bool cut = false;   // the line's middle was dropped
    for (;;) {
        char *from = file->buffer + file->start;
        const size_t have = file->end - file->start;
        const char *newline = static_cast<const char *>(memchr(from + scanned, '\n', have - scanned));
        if (newline || file->at_end) {
            if (!newline && have == 0)
                return false;
            const size_t n = newline ? static_cast<size_t>(newline - from) : have;
            file->start += newline ? n + 1 : n;
            *line = from;
            *length = cut ? LINE_HEAD : n;
            return true;
        }
        if (file->start > 0) {
            memmove(file->buffer, from, have);
            file->start = 0;
            file->end = have;
        }
        scanned = have;
        if (file->end == sizeof file->buffer) {
            file->end = scanned = LINE_HEAD;
            cut = true;
        }
        fill(file);
    }
}

void list_file_close(list_file *file)
{
    if (file->fd >= 0)
        close(file->fd);
    file->fd = -1;
}
