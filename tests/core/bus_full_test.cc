// The event bus on a full file system (a router's /tmp is RAM): the state
// directory is a tmpfs of 600 KiB here, room for the bus and one
// subscriber's queue. Mounting needs a mount namespace of the test's own:
// the sandbox's root makes one at once; an unprivileged run first makes a
// user namespace that maps its own uid to root. Its own binary, since it
// must mount before the platform first finds its directory.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tavrin_event.h"
#include "tavrin_host.h"

namespace {

bool write_text(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY);
    const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return ok;
}

// A mount namespace of this process's own; "" on success, else why not.
std::string own_mount_namespace()
{
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no mount namespace: ") + std::strerror(errno);
        write_text("/proc/self/setgroups", "deny");
        if (!write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return "no uid map in the user namespace";
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts not private: ") + std::strerror(errno);
    return "";
}

std::vector<uint8_t> message(uint32_t number)
{
    std::vector<uint8_t> m(40, 0);
    const uint32_t group = 17;
    std::memcpy(m.data() + 8, &group, 4);
    std::memcpy(m.data() + 12, &number, 4);
    return m;
}

TEST(EventBusOnAFullFileSystem, SubscribingFailsCleanlyAndPostsStillArrive)
{
    const std::string why = own_mount_namespace();
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(mkdir("/tmp/.tavrin", 0700), 0);
    ASSERT_EQ(mount("tavrin-full", "/tmp/.tavrin", "tmpfs", 0, "size=600k,mode=0700"), 0) << std::strerror(errno);

    nlk_handle first{};
    ASSERT_EQ(__nlk_msg_init(&first, NLK_GROUP_BIT(17), 0, 0), 0);
    // The rest of the file system taken by something else.
    const int filler = open("/tmp/.tavrin/filler", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(filler, 0);
    static const char block[4096] = {};
    while (write(filler, block, sizeof block) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(filler);

    nlk_handle second{};
    errno = 0;
    EXPECT_EQ(__nlk_msg_init(&second, NLK_GROUP_BIT(17), 0, 0), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(second.fd, -1);

    // The first subscriber's queue had its room from the start: a large
    // load reaches it whole, and nobody dies of a fault on its pages.
    int reached = 0;
    for (uint32_t i = 0; i < 10000; ++i) {
        const std::vector<uint8_t> m = message(i);
        reached += tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size()));
    }
    EXPECT_EQ(reached, 10000);
    uint8_t got[64];
    for (uint32_t i = 0; i < 10000; ++i) {
        ASSERT_EQ(nlk_msg_recv(&first, got, sizeof got), 40);
        uint32_t number = 0;
        std::memcpy(&number, got + 12, 4);
        ASSERT_EQ(number, i);
    }
    EXPECT_EQ(tavrin_host::event_missed(first.fd), 0u);
    nlk_msg_close(&first);
}

} // namespace
