// Durable saving: the new content goes to a temporary file beside the target
// (".<name>.<pid>.<n>.tmp"), which is flushed to disk and then renamed over
// the target, and the directory is flushed too. A kill or a power cut at any
// instant leaves the complete old file or the complete new one. Temporary
// files of saves that never finished (their process is gone, or this
// process gave them up) are removed by the next save and by save_param.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "grow_list.h"
#include "param_format.h"
#include "param_tree.h"
#include "tavrin_core.h"
#include "text_out.h"

namespace core {
namespace param {
namespace {

// A path split as the saves need it: its directory, and its name (in the
// path itself).
struct place {
    char dir[PATH_MAX];
    const char *name;
};

// Paths of a save, from the heap: a few of them live at once.
struct pending {
    int fd;
    dev_t device;
    ino_t inode;
    char *temp;
    char *target;
    char *dir;
};

// A directory and a file name saved by this process, for save_param's sweep.
struct saved_name {
    char *dir;
    char *name;
};

// Saves between save_openparamefile and their txt_write_parame.
grow_list<pending> g_pending;
grow_list<saved_name> g_saved;
unsigned g_sequence = 0;

// Results of txt_write_parame, in the order of its checks.
enum write_result : int {
    NO_SAVE = -1,
    BROKEN_TREE = -2,
    WRITE_FAILED = -3,
    SYNC_FAILED = -4,
    RENAME_FAILED = -5,
};

char *copy_of(const char *text)
{
    const size_t size = strlen(text) + 1;
    char *copy = static_cast<char *>(malloc(size));
    if (copy)
        memcpy(copy, text, size);
    return copy;
}

void release(pending &p)
{
    free(p.temp);
    free(p.target);
    free(p.dir);
}

// `path` (shorter than PATH_MAX) as its directory and name.
void split(const char *path, place *out)
{
    const char *slash = strrchr(path, '/');
    if (!slash) {
        snprintf(out->dir, sizeof out->dir, ".");
        out->name = path;
    } else {
        const int dir_length = slash == path ? 1 : static_cast<int>(slash - path);
        snprintf(out->dir, sizeof out->dir, "%.*s", dir_length, path);
        out->name = slash + 1;
    }
}

void sync_dir(const char *dir)
{
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd); // not reported: nothing done before it could be undone
    close(fd);
}

// Creates `dir` when it is missing, with its missing parents, each one
// flushed into its parent.
bool make_dirs(const char *dir)
{
    struct stat st {};
    if (stat(dir, &st) == 0)
        return S_ISDIR(st.st_mode);
    char prefix[PATH_MAX];
    const size_t length = strlen(dir);
    // Every ancestor from the top, then the directory itself.
    for (size_t end = 1; end <= length; ++end) {
        if (end < length && dir[end] != '/')
            continue;
        memcpy(prefix, dir, end);
        prefix[end] = '\0';
        if (stat(prefix, &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        if (mkdir(prefix, 0755) != 0 && errno != EEXIST)
            return false;
        // Its parent: the prefix up to its last slash ("/" or "." when none).
        char *slash = strrchr(prefix, '/');
        if (!slash) {
            sync_dir(".");
        } else if (slash == prefix) {
            sync_dir("/");
        } else {
            *slash = '\0';
            sync_dir(prefix);
        }
    }
    return true;
}

// The pid in a temporary file name of `name`, or 0 when `entry` is none.
pid_t temp_owner(const char *entry, const char *name)
{
    const size_t entry_length = strlen(entry), name_length = strlen(name);
    const size_t head = name_length + 2, tail = 4; // "." NAME "." and ".tmp"
    if (entry_length <= head + tail || entry[0] != '.' || strncmp(entry + 1, name, name_length) != 0 ||
        entry[head - 1] != '.' || strcmp(entry + entry_length - tail, ".tmp") != 0)
        return 0;
    // PID.N: digits, one dot that neither starts nor ends it, a pid of at
    // most 9 digits.
    const char *middle = entry + head;
    const size_t middle_length = entry_length - head - tail;
    size_t dots = 0, dot = 0;
    for (size_t i = 0; i < middle_length; ++i) {
        if (middle[i] == '.') {
            if (dots++ == 0)
                dot = i;
        } else if (middle[i] < '0' || middle[i] > '9') {
            return 0;
        }
    }
    if (dots != 1 || dot == 0 || dot + 1 == middle_length || dot > 9)
        return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < dot; ++i)
        pid = pid * 10 + (middle[i] - '0');
    return pid;
}

bool is_pending(const char *temp)
{
    for (const pending &p : g_pending)
        if (strcmp(p.temp, temp) == 0)
            return true;
    return false;
}

// Removes the temporary files of `name` in `dir` that no save will finish.
void sweep(const char *dir, const char *name)
{
    DIR *d = opendir(dir);
    if (!d)
        return;
    while (const dirent *e = readdir(d)) {
        const pid_t owner = temp_owner(e->d_name, name);
        if (owner <= 0)
            continue;
        char path[PATH_MAX];
        if (snprintf(path, sizeof path, "%s/%s", dir, e->d_name) >= static_cast<int>(sizeof path))
            continue;
        const bool gone = owner == getpid() ? !is_pending(path) : (kill(owner, 0) != 0 && errno == ESRCH);
        if (gone)
            unlink(path);
    }
    closedir(d);
}

// Remembers a directory and name for save_param's sweep, once.
void remember(const place &where)
{
    for (const saved_name &s : g_saved)
        if (strcmp(s.dir, where.dir) == 0 && strcmp(s.name, where.name) == 0)
            return;
    saved_name s{copy_of(where.dir), copy_of(where.name)};
    if (!s.dir || !s.name || !g_saved.push(s)) {
        free(s.dir);
        free(s.name);
    }
}

bool write_all(int fd, const char *text, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(fd, text + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Forgets the saves that held descriptor `fd` before: it is in use again,
// so they were given up (their files go).
void drop_pending_on(int fd)
{
    for (size_t i = 0; i < g_pending.count;) {
        if (g_pending.items[i].fd != fd) {
            ++i;
            continue;
        }
        unlink(g_pending.items[i].temp);
        release(g_pending.items[i]);
        g_pending.remove(i);
    }
}

int open_save(const char *path)
{
    if (!path || !*path || strlen(path) >= PATH_MAX)
        return 0;
    place where;
    split(path, &where);
    if (!where.name[0] || !make_dirs(where.dir))
        return 0;
    sweep(where.dir, where.name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char temp[PATH_MAX];
        if (snprintf(temp, sizeof temp, "%s/.%s.%d.%u.tmp", where.dir, where.name, static_cast<int>(getpid()),
                     ++g_sequence) >= static_cast<int>(sizeof temp))
            return 0;
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return 0;
        if (fd < 3) {
            // 0 would read as failure, and 1 or 2 would catch stray output.
            const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            close(fd);
            if (moved < 0) {
                unlink(temp);
                return 0;
            }
            fd = moved;
        }
        struct stat st {};
        fstat(fd, &st);
        drop_pending_on(fd);
        pending save{fd, st.st_dev, st.st_ino, copy_of(temp), copy_of(path), copy_of(where.dir)};
        if (!save.temp || !save.target || !save.dir || !g_pending.push(save)) {
            release(save);
            close(fd);
            unlink(temp);
            return 0;
        }
        remember(where);
        return fd;
    }
    return 0;
}

int commit(int fd, const txt_list *root)
{
    struct stat st {};
    size_t at = 0;
    while (at < g_pending.count && g_pending.items[at].fd != fd)
        ++at;
    if (!root || at == g_pending.count || fstat(fd, &st) != 0 || st.st_dev != g_pending.items[at].device ||
        st.st_ino != g_pending.items[at].inode) {
        set_error("not a descriptor from save_openparamefile");
        return NO_SAVE;
    }
    pending save = g_pending.items[at];
    g_pending.remove(at);
    text_out text{};
    int result = 0;
    if (!format_tree(*root, &text)) {
        result = BROKEN_TREE;
    } else if (text.failed) {
        errno = ENOMEM;
        set_error("writing %s: %s", save.temp, strerror(errno));
        result = WRITE_FAILED;
    } else if (!write_all(fd, text.data, text.length)) {
        set_error("writing %s: %s", save.temp, strerror(errno));
        result = WRITE_FAILED;
    } else if (fsync(fd) != 0) {
        set_error("flushing %s: %s", save.temp, strerror(errno));
        result = SYNC_FAILED;
    } else if (rename(save.temp, save.target) != 0) {
        set_error("renaming to %s: %s", save.target, strerror(errno));
        result = RENAME_FAILED;
    }
    text.release();
    if (result != 0)
        unlink(save.temp);
    else
        sync_dir(save.dir);
    release(save);
    if (result == 0)
        clear_error();
    return result;
}

} // namespace
} // namespace param
} // namespace core

using namespace core::param;

extern "C" int core_save_openparamefile(const char *path) { return open_save(path); }

extern "C" int core_txt_write_parame(int fd, struct txt_list *root) { return commit(fd, root); }

extern "C" int core_save_param(void)
{
    // Saves opened but never written are given up; their files go.
    for (pending &p : g_pending) {
        unlink(p.temp);
        release(p);
    }
    g_pending.count = 0;
    for (const saved_name &s : g_saved)
        sweep(s.dir, s.name);
    return 0;
}
