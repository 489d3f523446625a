// msg_send_once: one event to the subscribers of its group. A load of
// thousands of routes sends one per route, so the subscribers of the bus are
// listed once and listed again only when the bus directory changed (a
// subscriber came or went), not per message.
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fake_hooks.h"
#include "tavrin_event.h"
#include "tavrin_host.h"
#include "tavrin_util.h"

namespace {

// The bus of events.cc: one datagram socket per subscriber, named
// "sub.MASK.PID.SEQ" with the group mask in hexadecimal.
constexpr const char *BUS_DIR = "/tmp/.tavrin/nlk";
constexpr int MAX_SUBSCRIBERS = 64;

struct subscriber {
    uint32_t mask;
    sockaddr_un address;
};

struct bus_view {
    bool listed = false;
    timespec changed{};
    ino_t inode = 0;
    int count = 0;
    bool overflow = false; // the bus had more subscribers than entries holds
    subscriber entries[MAX_SUBSCRIBERS];
    int fd = -1;
    int dir_fd = -1; // the bus directory, watched with fstat
};

bus_view g_view;

void list_bus(const struct stat &st)
{
    g_view.count = 0;
    g_view.listed = true;
    g_view.changed = st.st_mtim;
    g_view.inode = st.st_ino;
    DIR *dir = opendir(BUS_DIR);
    if (!dir)
        return;
    g_view.overflow = false;
    while (dirent *entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "sub.", 4) != 0)
            continue;
        if (g_view.count == MAX_SUBSCRIBERS) {
            g_view.overflow = true;
            continue;
        }
        char *end = nullptr;
        unsigned long mask = std::strtoul(entry->d_name + 4, &end, 16);
        if (!end || *end != '.' || mask == 0)
            continue;
        subscriber &s = g_view.entries[g_view.count];
        s.address = sockaddr_un{};
        s.address.sun_family = AF_UNIX;
        int n = std::snprintf(s.address.sun_path, sizeof s.address.sun_path, "%s/%s", BUS_DIR, entry->d_name);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof s.address.sun_path)
            continue;
        s.mask = static_cast<uint32_t>(mask);
        ++g_view.count;
    }
    closedir(dir);
}

// Lists the bus again when its directory is not the one listed last. The
// directory is held open, so the check is an fstat, not a path lookup; a
// removed directory (no links left) is opened again.
void refresh_view()
{
    struct stat st {};
    if (g_view.dir_fd >= 0 && (fstat(g_view.dir_fd, &st) != 0 || st.st_nlink == 0)) {
        close(g_view.dir_fd);
        g_view.dir_fd = -1;
    }
    if (g_view.dir_fd < 0) {
        g_view.dir_fd = open(BUS_DIR, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (g_view.dir_fd < 0 || fstat(g_view.dir_fd, &st) != 0) {
            g_view.listed = false;
            g_view.count = 0;
            return;
        }
        g_view.listed = false;
    }
    if (!g_view.listed || st.st_ino != g_view.inode || st.st_mtim.tv_sec != g_view.changed.tv_sec ||
        st.st_mtim.tv_nsec != g_view.changed.tv_nsec)
        list_bus(st);
}

} // namespace

extern "C" int msg_send_once(int type, const void *payload, int length)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                tavrin_fake::fake_call call{"msg_send_once", {type, length}, {}, {}, {}};
                if (payload && length > 0 && static_cast<uint32_t>(length) <= MSG_ONCE_PAYLOAD_MAX) {
                    const uint8_t *p = static_cast<const uint8_t *>(payload);
                    call.data.assign(p, p + length);
                }
                return call;
            },
            &scripted))
        return scripted;
    if (type < 1 || type > 32 || length < 0 || static_cast<uint32_t>(length) > MSG_ONCE_PAYLOAD_MAX ||
        (length > 0 && !payload))
        return -1;
    uint8_t message[MSG_ONCE_PAYLOAD_OFFSET + MSG_ONCE_PAYLOAD_MAX] = {};
    const uint32_t words[3] = {static_cast<uint32_t>(type), static_cast<uint32_t>(length),
                               static_cast<uint32_t>(type)};
    std::memcpy(message, words, sizeof words);
    if (length > 0)
        std::memcpy(message + MSG_ONCE_PAYLOAD_OFFSET, payload, static_cast<size_t>(length));
    const size_t size = MSG_ONCE_PAYLOAD_OFFSET + static_cast<size_t>(length);

    refresh_view();
    // More subscribers (or sockets their owners closed without
    // nlk_msg_close) than the view holds: every one of them is reached by
    // a walk of the bus, which also removes the stale ones.
    if (g_view.overflow) {
        g_view.listed = false;
        return tavrin_host::event_post(message, static_cast<uint32_t>(size));
    }
    const uint32_t bit = NLK_GROUP_BIT(static_cast<uint32_t>(type));
    int reached = 0;
    bool gone = false;
    for (int i = 0; i < g_view.count; ++i) {
        const subscriber &s = g_view.entries[i];
        if (!(s.mask & bit))
            continue;
        if (g_view.fd < 0 && (g_view.fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) < 0)
            return -1;
        ssize_t sent = sendto(g_view.fd, message, size, MSG_DONTWAIT | MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr *>(&s.address), sizeof s.address);
        if (sent == static_cast<ssize_t>(size))
            ++reached;
        else if (errno == ECONNREFUSED || errno == ENOENT) {
            unlink(s.address.sun_path); // its owner is gone
            gone = true;
        }
    }
    if (gone)
        g_view.listed = false;
    return reached;
}
