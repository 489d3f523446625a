// The router's own facts kept as files of the platform's state directory:
// "version" and "model" (one line of text each, written by the firmware's
// build), "login" (the accounts, owner-only), "setup_done" (the quick-setup
// mark), "mode" (the assistant mode). Every write replaces a file whole.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "file_io.h"
#include "linux_config.h"
#include "login_file.h"
#include "secret_wipe.h"
#include "tavrin_device.h"
#include "tavrin_login.h"
#include "tavrin_mode.h"
#include "tavrin_setup.h"

namespace tavrin_linux {
namespace {

bool state_path(const char *name, char *out, size_t size)
{
    const linux_config *c = config();
    return c && join_path(out, size, c->state_dir, name);
}

int write_state(const char *name, const void *data, size_t size, mode_t mode)
{
    const linux_config *c = config();
    char path[256];
    if (!c || !join_path(path, sizeof path, c->state_dir, name) || make_dirs(c->state_dir, 0755) != 0)
        return -1;
    return write_file_atomic(path, data, size, mode) == 0 ? 0 : -1;
}

// The first line of a text file, without blanks at its end.
int read_line(const char *name, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return -1;
    char path[256], text[DEVICE_TEXT_SIZE * 2];
    if (!state_path(name, path, sizeof path))
        return -1;
    const ssize_t n = read_small_file(path, text, sizeof text - 1);
    if (n < 0)
        return -2;
    text[n] = '\0';
    size_t length = strcspn(text, "\r\n");
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    if (length >= static_cast<size_t>(size))
        length = static_cast<size_t>(size) - 1;
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    return 0;
}

// Reads the accounts into `area` (ACCOUNTS_READ bytes): their number, 0
// when there is no file, -1 when it does not check (a file longer than 20
// entries among them).
constexpr size_t ACCOUNTS_READ = LOGIN_AREA_SIZE + 1;

int read_accounts(char *area)
{
    char path[256];
    if (!state_path("login", path, sizeof path))
        return -1;
    const ssize_t n = read_small_file(path, area, ACCOUNTS_READ);
    if (n == -ENOENT)
        return 0;
    if (n < 0)
        return -1;
    return login_file_check(area, static_cast<size_t>(n));
}

} // namespace
} // namespace tavrin_linux

using namespace tavrin_linux;

extern "C" int get_device_version(char *buffer, int size) { return read_line("version", buffer, size); }

extern "C" int get_update_model(char *buffer, int size) { return read_line("model", buffer, size); }

extern "C" int get_login_config(void *area)
{
    if (!area)
        return -1;
    char accounts[ACCOUNTS_READ];
    const int count = read_accounts(accounts);
    if (count > 0)
        memcpy(area, accounts, sizeof(login_entry) * static_cast<size_t>(count));
    secret_wipe(accounts, sizeof accounts);
    return count;
}

extern "C" int mod_login_config(const login_entry *entry)
{
    if (!entry || !login_entry_valid(*entry))
        return -1;
    char accounts[ACCOUNTS_READ];
    const int count = read_accounts(accounts);
    int result = -1;
    for (int i = 0; i < count; ++i) {
        login_entry *stored = reinterpret_cast<login_entry *>(accounts + sizeof(login_entry) * static_cast<size_t>(i));
        if (strncmp(stored->username, entry->username, sizeof stored->username) != 0)
            continue;
        memcpy(stored, entry, sizeof *stored);
        result = write_state("login", accounts, sizeof(login_entry) * static_cast<size_t>(count), 0600);
        break;
    }
    secret_wipe(accounts, sizeof accounts);
    return result;
}

extern "C" int zel_have_fast_config(void)
{
    char path[256];
    struct stat st;
    if (!state_path("setup_done", path, sizeof path))
        return 0;
    return lstat(path, &st) != 0 && errno == ENOENT ? 1 : 0;
}

extern "C" int zel_set_fast_config_done(void) { return write_state("setup_done", "done\n", 5, 0644); }

extern "C" int zel_set_ass_mode(int mode)
{
    if (mode != ASS_MODE_NORMAL && mode != ASS_MODE_ASSISTANT)
        return -1;
    return write_state("mode", mode ? "1\n" : "0\n", 2, 0644);
}
