// The pid-file lock: one process at a time holds a write lock on the whole
// file, which then holds its process id and one NUL.
#include <fcntl.h>
#include <unistd.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "static_route.h"
#include "tavrin_console.h"

// "%m" of the messages is written as strerror(errno): the same text.

extern "C" int lock_whole_file(int fd)
{
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end of the file, however long
    return fcntl(fd, F_SETLK, &lock) == 0 ? 0 : -1;
}

extern "C" int already_running(const char *path)
{
    // Kept open for the life of the process, and out of every program it
    // starts, so that only this process holds the lock.
    int fd = path ? open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644) : -1;
    if (fd < 0) {
        console_printf("ROUTE_DEBUG:[%s:%d] can't open %s: %s\n", __func__, __LINE__, path ? path : "", strerror(errno));
        exit(1);
    }
    if (lock_whole_file(fd) != 0) {
        if (errno == EACCES || errno == EAGAIN) {
            console_printf("ROUTE_DEBUG:[%s:%d] file: %s already locked", __func__, __LINE__, path);
            close(fd);
            return 1;
        }
        console_printf("ROUTE_DEBUG:[%s:%d] can't lock %s: %s\n", __func__, __LINE__, path, strerror(errno));
        exit(1);
    }
    char text[24];
    int n = snprintf(text, sizeof text, "%ld", static_cast<long>(getpid()));
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, static_cast<size_t>(n) + 1, 0) != n + 1) {
        console_printf("ROUTE_DEBUG:[%s:%d] can't lock %s: %s\n", __func__, __LINE__, path, strerror(errno));
        exit(1);
    }
    return 0;
}
