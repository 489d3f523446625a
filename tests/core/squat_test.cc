// Another user of the machine who gets to /tmp first: a state directory or
// a socket path made ready before the platform's first process. The
// squatter is a child that drops to a second uid (65534) with setresuid,
// which needs root: real root, the sandbox's root in a user namespace whose
// map holds that uid, or the board's root. Where no second uid can be
// taken, the tests are skipped and say so.
//
// Its own binary: the platform maps its state once per process, so these
// run before anything of the platform has found /tmp/.tavrin.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tavrin_event.h"
#include "tavrin_host.h"
#include "tavrin_ipc.h"

namespace {

constexpr uid_t OTHER = 65534;

// Runs `work` in a child as the other user; its exit status, or -1 when
// the child could not become that user.
int as_other_user(const std::function<int()> &work)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(OTHER, OTHER, OTHER) != 0 || setresuid(OTHER, OTHER, OTHER) != 0)
            _exit(100);
        _exit(work());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

// The sandbox's /tmp is made open to all, sticky, as a router's is.
bool second_uid_available()
{
    return chmod("/tmp", 01777) == 0 && as_other_user([] { return 0; }) == 0;
}

std::string read_file(const char *path)
{
    std::string text;
    const int fd = open(path, O_RDONLY);
    char buffer[512];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    if (fd >= 0)
        close(fd);
    return text;
}

void remove_tree(const std::string &path) { ASSERT_EQ(system(("rm -rf " + path).c_str()), 0); }

std::vector<uint8_t> host_event()
{
    std::vector<uint8_t> m(40, 0);
    const uint32_t group = 5;
    std::memcpy(m.data() + 8, &group, 4);
    return m;
}

TEST(Squatter, AStateDirectoryNotOwnedAndClosedIsNeverUsed)
{
    if (!second_uid_available())
        GTEST_SKIP() << "no second uid to take here (setresuid to 65534 refused)";
    // Root's file that a state file link would have it overwrite.
    const std::string victim = "/tmp/victim";
    {
        const int fd = open(victim.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "root's own\n", 11), 11);
        close(fd);
    }
    struct Case {
        const char *what;
        std::function<void()> make;
    } cases[] = {
        {"made by another user, open to all",
         [&] {
             ASSERT_EQ(as_other_user([&] {
                           if (mkdir("/tmp/.tavrin", 0777) != 0 || chmod("/tmp/.tavrin", 0777) != 0 ||
                               mkdir("/tmp/.tavrin/nlk", 0777) != 0 || chmod("/tmp/.tavrin/nlk", 0777) != 0)
                               return 1;
                           return symlink(victim.c_str(), "/tmp/.tavrin/router.state") == 0 ? 0 : 1;
                       }),
                       0);
         }},
        {"made by another user, owner-only",
         [&] {
             ASSERT_EQ(as_other_user([] { return mkdir("/tmp/.tavrin", 0700) == 0 ? 0 : 1; }), 0);
         }},
        {"ours, but open to others",
         [&] {
             ASSERT_EQ(mkdir("/tmp/.tavrin", 0700), 0);
             ASSERT_EQ(chmod("/tmp/.tavrin", 0755), 0);
         }},
        {"a link to a directory of ours",
         [&] {
             ASSERT_EQ(mkdir("/tmp/elsewhere", 0700), 0);
             ASSERT_EQ(symlink("/tmp/elsewhere", "/tmp/.tavrin"), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        nlk_handle h{};
        EXPECT_EQ(__nlk_msg_init(&h, NLK_GROUP_BIT(5), 0, 0), -1) << "no subscription in that directory";
        const std::vector<uint8_t> m = host_event();
        EXPECT_EQ(tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size())), 0);
        EXPECT_EQ(read_file(victim.c_str()), "root's own\n") << "the link was not followed";
        struct stat st {};
        EXPECT_NE(lstat("/tmp/elsewhere/nlk", &st), 0) << "nothing made through a link";
        remove_tree("/tmp/.tavrin");
        remove_tree("/tmp/elsewhere");
    }
    // Once the way is clear, the platform makes its own, owner-only.
    nlk_handle h{};
    ASSERT_EQ(__nlk_msg_init(&h, NLK_GROUP_BIT(5), 0, 0), 0);
    struct stat st {};
    ASSERT_EQ(lstat("/tmp/.tavrin", &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    nlk_msg_close(&h);
}

// A listening socket at `path` bound by the other user; the child keeps it
// until `stop` is written, and then writes back how many request bytes it
// received from anyone.
struct squatted_socket {
    pid_t pid = -1;
    int stop = -1, report = -1;
};

squatted_socket squat(const char *path)
{
    int ready[2], stop[2], report[2];
    squatted_socket s;
    if (pipe(ready) != 0 || pipe(stop) != 0 || pipe(report) != 0)
        return s;
    s.pid = fork();
    if (s.pid == 0) {
        close(stop[1]);
        close(report[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(OTHER, OTHER, OTHER) != 0 || setresuid(OTHER, OTHER, OTHER) != 0)
            _exit(100);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        char ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && listen(fd, 8) == 0;
        chmod(path, 0777);
        if (write(ready[1], &ok, 1) != 1 || !ok)
            _exit(1);
        long received = 0;
        pollfd p[2] = {{fd, POLLIN, 0}, {stop[0], POLLIN, 0}};
        while (poll(p, 2, -1) > 0 && !p[1].revents) {
            const int client = accept(fd, nullptr, nullptr);
            char buffer[4096];
            ssize_t n;
            pollfd c{client, POLLIN, 0};
            while (poll(&c, 1, 2000) > 0 && (n = read(client, buffer, sizeof buffer)) > 0)
                received += n;
            close(client);
        }
        if (write(report[1], &received, sizeof received) != sizeof received)
            _exit(1);
        _exit(0);
    }
    close(ready[1]);
    close(stop[0]);
    close(report[1]);
    char ok = 0;
    if (read(ready[0], &ok, 1) != 1 || !ok) {
        waitpid(s.pid, nullptr, 0);
        s.pid = -1;
    }
    close(ready[0]);
    s.stop = stop[1];
    s.report = report[0];
    return s;
}

// Ends the squatter: the bytes it received.
long release(squatted_socket &s)
{
    close(s.stop);
    long received = -1;
    if (read(s.report, &received, sizeof received) != sizeof received)
        received = -1;
    close(s.report);
    waitpid(s.pid, nullptr, 0);
    return received;
}

int handler(uint32_t, void *, int32_t, int32_t) { return 0; }

TEST(Squatter, ASocketPathHeldByAnotherUserIsNeitherAnsweredNorTaken)
{
    if (!second_uid_available())
        GTEST_SKIP() << "no second uid to take here (setresuid to 65534 refused)";
    const char *path = "/tmp/.orvane.ipc";
    squatted_socket s = squat(path);
    ASSERT_GT(s.pid, 0);
    // A client sends nothing to it: not a key, not a set.
    char secret[64] = "a key that must not leave";
    ipc_arg a1{IPC_KIND_BUFFER, sizeof secret, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(secret))};
    ipc_arg a2{IPC_KIND_INT, 4, 0}, a3{IPC_KIND_INT, 4, 0};
    EXPECT_LT(qv_ipc(path, 7, 3, &a1, &a2, &a3), 0) << "an answer from another user is no answer";
    // A server does not start there, and leaves the path to its holder.
    EXPECT_NE(kw_ipcserver_init2(path, handler), 0);
    struct stat st {};
    ASSERT_EQ(lstat(path, &st), 0);
    EXPECT_EQ(st.st_uid, OTHER);
    EXPECT_EQ(release(s), 0) << "the squatter received request bytes";

    // The same socket once its holder is gone is stale: replaced as ever,
    // and then the server answers.
    ASSERT_EQ(kw_ipcserver_init2(path, handler), 0);
    ASSERT_EQ(lstat(path, &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
}

} // namespace
