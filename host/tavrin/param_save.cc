// Durable saving: the new content goes to a temporary file beside the target
// (".<name>.<pid>.<n>.tmp"), which is flushed to disk and then renamed over
// the target, and the directory is flushed too. A kill or a power cut at any
// instant leaves the complete old file or the complete new one. Temporary
// files of saves that never finished (their process is gone, or this
// process gave them up) are removed by the next save and by save_param.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fake_hooks.h"
#include "param_format.h"
#include "param_tree.h"

namespace tavrin_impl {
namespace param {
namespace {

// A save between save_openparamefile and its txt_write_parame.
struct pending {
    int fd;
    dev_t device;
    ino_t inode;
    std::string temp;
    std::string target;
    std::string dir;
};

std::vector<pending> g_pending;
// Directories and file names saved by this process, for save_param's sweep.
std::set<std::pair<std::string, std::string>> g_saved;
unsigned g_sequence = 0;

// Results of txt_write_parame, in the order of its checks.
enum write_result : int {
    NO_SAVE = -1,
    BROKEN_TREE = -2,
    WRITE_FAILED = -3,
    SYNC_FAILED = -4,
    RENAME_FAILED = -5,
};

void split(const std::string &path, std::string *dir, std::string *name)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *dir = ".";
        *name = path;
    } else {
        *dir = slash == 0 ? "/" : path.substr(0, slash);
        *name = path.substr(slash + 1);
    }
}

void sync_dir(const std::string &dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd); // not reported: nothing done before it could be undone
    close(fd);
}

// Creates `dir` and its missing parents, each one flushed into its parent.
bool make_dirs(const std::string &dir)
{
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent, leaf;
    split(dir, &parent, &leaf);
    if (parent != dir && !make_dirs(parent))
        return false;
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    sync_dir(parent);
    return true;
}

// The pid in a temporary file name of `name`, or 0 when `entry` is none.
pid_t temp_owner(const std::string &entry, const std::string &name)
{
    const std::string head = "." + name + ".";
    const std::string tail = ".tmp";
    if (entry.size() <= head.size() + tail.size() || entry.compare(0, head.size(), head) != 0 ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    const std::string middle = entry.substr(head.size(), entry.size() - head.size() - tail.size());
    const size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size() ||
        middle.find_first_not_of("0123456789.") != std::string::npos || middle.find('.', dot + 1) != std::string::npos ||
        dot > 9)
        return 0;
    return static_cast<pid_t>(std::stol(middle.substr(0, dot)));
}

bool is_pending(const std::string &temp)
{
    for (const pending &p : g_pending)
        if (p.temp == temp)
            return true;
    return false;
}

// Removes the temporary files of `name` in `dir` that no save will finish.
void sweep(const std::string &dir, const std::string &name)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> stale;
    while (const dirent *e = readdir(d)) {
        const pid_t owner = temp_owner(e->d_name, name);
        if (owner <= 0)
            continue;
        const std::string path = dir + "/" + e->d_name;
        const bool gone = owner == getpid() ? !is_pending(path) : (kill(owner, 0) != 0 && errno == ESRCH);
        if (gone)
            stale.push_back(path);
    }
    closedir(d);
    for (const std::string &path : stale)
        unlink(path.c_str());
}

bool write_all(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int open_save(const char *path_text)
{
    if (!path_text || !*path_text || std::strlen(path_text) >= PATH_MAX)
        return 0;
    const std::string path = path_text;
    std::string dir, name;
    split(path, &dir, &name);
    if (name.empty() || !make_dirs(dir))
        return 0;
    sweep(dir, name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = dir + "/." + name + "." + std::to_string(getpid()) + "." +
                                 std::to_string(++g_sequence) + ".tmp";
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return 0;
        if (fd < 3) {
            // 0 would read as failure, and 1 or 2 would catch stray output.
            const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            close(fd);
            if (moved < 0) {
                unlink(temp.c_str());
                return 0;
            }
            fd = moved;
        }
        struct stat st {};
        fstat(fd, &st);
        // A descriptor number in use again: its earlier save was given up.
        for (auto old = g_pending.begin(); old != g_pending.end();)
            if (old->fd == fd) {
                unlink(old->temp.c_str());
                old = g_pending.erase(old);
            } else {
                ++old;
            }
        g_pending.push_back(pending{fd, st.st_dev, st.st_ino, temp, path, dir});
        g_saved.insert({dir, name});
        return fd;
    }
    return 0;
}

int commit(int fd, const txt_list *root)
{
    struct stat st {};
    auto it = g_pending.begin();
    for (; it != g_pending.end(); ++it)
        if (it->fd == fd)
            break;
    if (!root || it == g_pending.end() || fstat(fd, &st) != 0 || st.st_dev != it->device ||
        st.st_ino != it->inode) {
        set_error("not a descriptor from save_openparamefile");
        return NO_SAVE;
    }
    const pending save = *it;
    g_pending.erase(it);
    std::string text, why;
    int result = 0;
    if (!format_tree(*root, &text, &why)) {
        set_error(why);
        result = BROKEN_TREE;
    } else if (!write_all(fd, text)) {
        set_error(std::string("writing ") + save.temp + ": " + std::strerror(errno));
        result = WRITE_FAILED;
    } else if (fsync(fd) != 0) {
        set_error(std::string("flushing ") + save.temp + ": " + std::strerror(errno));
        result = SYNC_FAILED;
    } else if (rename(save.temp.c_str(), save.target.c_str()) != 0) {
        set_error(std::string("renaming to ") + save.target + ": " + std::strerror(errno));
        result = RENAME_FAILED;
    }
    if (result != 0) {
        unlink(save.temp.c_str());
        return result;
    }
    sync_dir(save.dir);
    set_error("");
    return 0;
}

} // namespace
} // namespace param
} // namespace tavrin_impl

using namespace tavrin_impl::param;

extern "C" int save_openparamefile(const char *path)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"save_openparamefile", {}, path ? path : "", {}, {}}; }, &scripted))
        return scripted;
    return open_save(path);
}

extern "C" int txt_write_parame(int fd, struct txt_list *root)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"txt_write_parame", {fd}, {}, {}, {root}}; }, &scripted))
        return scripted;
    return commit(fd, root);
}

extern "C" int save_param(void)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"save_param", {}, {}, {}, {}}; }, &scripted))
        return scripted;
    // Saves opened but never written are given up; their files go.
    for (const pending &p : g_pending)
        unlink(p.temp.c_str());
    g_pending.clear();
    for (const auto &saved : g_saved)
        sweep(saved.first, saved.second);
    return 0;
}
