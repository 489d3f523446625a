/* Helpers the checks share: verdicts, time, patterns, guarded buffers,
 * children and raw sockets. */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "contract.h"
#include "runner.h"

/* The verdicts differ only in the verdict they give. */
#define VERDICT_WITH_REASON(name, verdict_value)                      \
    enum verdict name(struct outcome *out, const char *format, ...)   \
    {                                                                 \
        out->verdict = verdict_value;                                 \
        out->reason[0] = '\0';                                        \
        if (format) {                                                 \
            va_list args;                                             \
            va_start(args, format);                                   \
            vsnprintf(out->reason, sizeof out->reason, format, args); \
            va_end(args);                                             \
        }                                                             \
        return verdict_value;                                         \
    }

VERDICT_WITH_REASON(pass, VERDICT_PASS)
VERDICT_WITH_REASON(fail, VERDICT_FAIL)
VERDICT_WITH_REASON(unsafe, VERDICT_UNSAFE)
VERDICT_WITH_REASON(unreachable, VERDICT_UNREACHABLE)

void row_path(char *out, size_t size, const char *name) { snprintf(out, size, "%s/%s", row_dir(), name); }

/* The monotonic clock, so setting the system time does not move a deadline. */
int64_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void sleep_ms(int ms)
{
    /* 1500 ms becomes 1 s and 500000000 ns. An interrupted nanosleep stores the time left back in
       ts, so the loop sleeps only the rest. */
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

uint32_t ipv4_word(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t word;
    memcpy(&word, bytes, 4);
    return word;
}

/* Byte 0 in seed 9 is 0 + 0 + 333 + 1 = 334, kept as 78. The multiplier alone repeats every 256
   bytes; i >> 8 raises each further block by one, so data displaced by 256 bytes is noticed. The
   next seed adds 37 to every byte, so the two patterns differ at every position. */
static uint8_t pattern_byte(size_t i, unsigned seed) { return (uint8_t)(i * 131u + (i >> 8) + seed * 37u + 1u); }

void fill_pattern(void *data, size_t size, unsigned seed)
{
    uint8_t *p = data;
    for (size_t i = 0; i < size; ++i)
        p[i] = pattern_byte(i, seed);
}

long pattern_mismatch(const void *data, size_t size, unsigned seed)
{
    const uint8_t *p = data;
    for (size_t i = 0; i < size; ++i)
        if (p[i] != pattern_byte(i, seed))
            return (long)i;
    return -1;
}

void *guarded_alloc(size_t size)
{
    uint8_t *p = malloc(size + GUARD_SIZE);
    if (p)
        memset(p + size, GUARD_BYTE, GUARD_SIZE);
    return p;
}

/* The size must be the one given to guarded_alloc. Only changes within the GUARD_SIZE bytes after
   the buffer are noticed, not writes before its start. */
int guard_intact(const void *buffer, size_t size)
{
    const uint8_t *p = (const uint8_t *)buffer + size;
    for (size_t i = 0; i < GUARD_SIZE; ++i)
        if (p[i] != GUARD_BYTE)
            return 0;
    return 1;
}

void guarded_free(void *buffer) { free(buffer); }

int wait_child(pid_t pid, int ms, int *status)
{
    /* The child is asked before the clock, so even 0 ms makes one try. The result is 0 only when
       the child still runs at the end. */
    const int64_t end = now_ms() + ms;
    for (;;) {
        pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid)
            return 1;
        if (r < 0 && errno != EINTR)
            return 1; /* not ours to wait for: nothing left */
        if (now_ms() >= end)
            return 0;
        sleep_ms(5);
    }
}

void end_child(pid_t pid)
{
    int status;
    /* kill with 0 would hit the caller's own process group, and with -1 every process it may
       signal. */
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

int readable_within(int fd, int ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    const int64_t end = now_ms() + ms;
    for (;;) {
        int left = (int)(end - now_ms());
        /* A negative timeout would make poll wait without limit, hence the 0. A hangup or error
           also counts as readable, so the read that follows may return the end of the stream. */
        int r = poll(&p, 1, left > 0 ? left : 0);
        if (r > 0)
            return 1;
        if (r == 0 || errno != EINTR)
            return 0;
    }
}

static int unix_address(struct sockaddr_un *addr, const char *path)
{
    memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (strlen(path) >= sizeof addr->sun_path)
        return -1;
    strcpy(addr->sun_path, path);
    return 0;
}

int raw_listener(const char *path)
{
    struct sockaddr_un addr;
    if (unix_address(&addr, path) != 0)
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    /* bind fails when the path exists, even if it is only a socket file left behind. */
    unlink(path);
    if (bind(fd, (struct sockaddr *)&addr, sizeof addr) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int raw_connect(const char *path)
{
    struct sockaddr_un addr;
    if (unix_address(&addr, path) != 0)
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, (struct sockaddr *)&addr, sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
