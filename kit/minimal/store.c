/* The settings this library keeps itself, one file each under STORE_FOLDER
 * (the router's persistent /app): the DHCP server's record, the accounts
 * (owner-only: they hold the passwords) and the assistant mode. A file is
 * replaced whole (written aside, then renamed), so a reader never sees half
 * of one. A router starts with no accounts: there is no built-in password. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "minimal.h"
#include "secret_wipe.h"
#include "tavrin_dhcp.h"
#include "tavrin_login.h"
#include "tavrin_mode.h"

#define STORE_FOLDER "/app/tavrin-minimal"
#define DHCP_FILE STORE_FOLDER "/dhcp"
#define LOGIN_FILE STORE_FOLDER "/logins"
#define MODE_FILE STORE_FOLDER "/mode"
#define FAILURE (-1)

/* Up to `size` bytes of the file at `path` into `data`: how many, or -1
 * when it cannot be read (-2 when there is none). */
static long read_file(const char *path, void *data, size_t size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? -2 : -1;
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, (uint8_t *)data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0)
            break;
        got += (size_t)n;
    }
    close(fd);
    return (long)got;
}

/* Replaces the file at `path` with `size` bytes of `data`, owner-only. */
static int write_file(const char *path, const void *data, size_t size)
{
    if (mkdir(STORE_FOLDER, 0700) != 0 && errno != EEXIST)
        return FAILURE;
    char aside[128];
    snprintf(aside, sizeof aside, "%s.new", path);
    unlink(aside);
    int fd = open(aside, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return FAILURE;
    size_t put = 0;
    while (put < size) {
        ssize_t n = write(fd, (const uint8_t *)data + put, size - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        put += (size_t)n;
    }
    const int whole = put == size && fsync(fd) == 0;
    if (close(fd) != 0 || !whole || rename(aside, path) != 0) {
        unlink(aside);
        return FAILURE;
    }
    return 0;
}

MINIMAL_API int get_dhcp_config(dhcp_server_cfg *cfg)
{
    if (!cfg)
        return FAILURE;
    dhcp_server_cfg stored;
    long n = read_file(DHCP_FILE, &stored, sizeof stored);
    if (n == -2) { /* never set: the server runs, as on a new router */
        memset(cfg, 0, sizeof *cfg);
        cfg->enable = 1;
        return 0;
    }
    if (n != (long)sizeof stored)
        return FAILURE;
    *cfg = stored;
    return 0;
}

MINIMAL_API int set_dhcp_config(const dhcp_server_cfg *cfg)
{
    return cfg ? write_file(DHCP_FILE, cfg, sizeof *cfg) : FAILURE;
}

MINIMAL_API int get_login_config(void *area)
{
    if (!area)
        return FAILURE;
    long n = read_file(LOGIN_FILE, area, LOGIN_AREA_SIZE);
    if (n == -2)
        return 0;
    if (n < 0)
        return FAILURE;
    return (int)(n / LOGIN_ENTRY_SIZE);
}

MINIMAL_API int mod_login_config(const login_entry *entry)
{
    if (!entry || !memchr(entry->username, 0, sizeof entry->username) ||
        !memchr(entry->passwd, 0, sizeof entry->passwd))
        return FAILURE;
    login_entry entries[LOGIN_AREA_ENTRIES];
    memset(entries, 0, sizeof entries);
    long n = read_file(LOGIN_FILE, entries, sizeof entries);
    int result = FAILURE;
    for (long i = 0; i < n / LOGIN_ENTRY_SIZE; ++i)
        if (strncmp(entries[i].username, entry->username, sizeof entries[i].username) == 0) {
            entries[i] = *entry;
            result = write_file(LOGIN_FILE, entries, (size_t)(n / LOGIN_ENTRY_SIZE) * LOGIN_ENTRY_SIZE);
            break;
        }
    secret_wipe(entries, sizeof entries);
    return result;
}

MINIMAL_API int zel_set_ass_mode(int mode)
{
    if (mode != ASS_MODE_NORMAL && mode != ASS_MODE_ASSISTANT)
        return FAILURE;
    const char text[2] = {(char)('0' + mode), '\n'};
    return write_file(MODE_FILE, text, sizeof text);
}
