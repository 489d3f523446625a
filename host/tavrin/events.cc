// The event bus: each subscriber owns a datagram socket in the bus directory
// whose name carries its group mask; a poster sends the message to every
// socket whose mask holds the message's group.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fake_hooks.h"
#include "router_state.h"
#include "tavrin_event.h"
#include "tavrin_host.h"

namespace {

constexpr const char *BUS_DIR = "/tmp/.tavrin/nlk";

// Sets apart the subscribers of one process, which share a pid; the first one gets 1.
uint32_t g_seq = 0;

// The parent must come first, as mkdir makes one level at a time. Results are ignored because the
// directories usually exist already; if one is really absent, the later bind fails.
void make_bus_dir()
{
    mkdir("/tmp/.tavrin", 0700);
    mkdir(BUS_DIR, 0700);
}

// Mask 0x5, pid 1200 and seq 1 give "/tmp/.tavrin/nlk/sub.00000005.1200.1". Closing rebuilds the
// name from the same three numbers, and mask_of reads the mask back, so the format must stay in
// step with both. Returns false when the name would be cut short.
bool socket_name(char *out, size_t size, uint32_t mask, uint32_t pid, uint32_t seq)
{
    int n = std::snprintf(out, size, "%s/sub.%08x.%u.%u", BUS_DIR, mask, pid, seq);
    return n > 0 && static_cast<size_t>(n) < size;
}

bool to_address(sockaddr_un &addr, const char *path)
{
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is refused too, since the terminator needs a byte; the
    // strcpy below relies on this.
    if (std::strlen(path) >= sizeof addr.sun_path)
        return false;
    std::strcpy(addr.sun_path, path);
    return true;
}

// The mask in a subscriber's file name, or 0 when the name is not one.
uint32_t mask_of(const char *name)
{
    if (std::strncmp(name, "sub.", 4) != 0)
        return 0;
    char *end = nullptr;
    // Parsing stops at the dot after the mask: "sub.00000005.1200.1" yields 5. A result of 0
    // matches no group, so event_post skips such entries, "." and ".." among them.
    unsigned long mask = std::strtoul(name + 4, &end, 16);
    return (end && *end == '.') ? static_cast<uint32_t>(mask) : 0;
}

} // namespace

extern "C" int nlk_start_msg(int kind, int flags)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"nlk_start_msg", {kind, flags}, {}, {}, {}}; }, &scripted))
        return scripted;
    make_bus_dir();
    return 0;
}

extern "C" int __nlk_msg_init(struct nlk_handle *handle, uint32_t group_mask, int a, int b)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"__nlk_msg_init", {group_mask, a, b}, {}, {}, {handle}}; }, &scripted))
        return scripted;
    if (!handle || group_mask == 0)
        return -1;
    std::memset(handle, 0, sizeof *handle);
    // Set before the steps that can fail, so closing a handle whose setup failed there returns -1
    // instead of closing descriptor 0.
    handle->fd = -1;
    make_bus_dir();
    char path[sizeof(sockaddr_un::sun_path)];
    const uint32_t pid = static_cast<uint32_t>(getpid());
    const uint32_t seq = ++g_seq;
    sockaddr_un addr{};
    if (!socket_name(path, sizeof path, group_mask, pid, seq) || !to_address(addr, path))
        return -1;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A file left by an earlier process with the same pid and seq would make bind fail.
    unlink(path);
    // The socket file is created with owner-only access from the start. The umask belongs to the
    // whole process, so it is put back right after the bind.
    mode_t old_mask = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    umask(old_mask);
    if (bound != 0) {
        close(fd);
        return -1;
    }
    handle->group_mask = group_mask;
    handle->pid = pid;
    handle->seq = seq;
    handle->fd = fd;
    return 0;
}

extern "C" int nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size)
{
    tavrin_impl::count_call(tavrin_impl::COUNT_EVENT_RECEIVE);
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"nlk_msg_recv", {size}, {}, {}, {handle, buffer}}; }, &scripted))
        return scripted;
    if (!handle || !buffer || handle->fd < 0)
        return -1;
    for (;;) {
        // Waits until a message arrives. Each call takes one datagram; what does not fit in size
        // bytes is lost, not kept for the next call.
        ssize_t n = recv(handle->fd, buffer, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? -1 : static_cast<int>(n);
    }
}

extern "C" int nlk_msg_close(struct nlk_handle *handle)
{
    if (!handle || handle->fd < 0)
        return -1;
    char path[sizeof(sockaddr_un::sun_path)];
    // The name goes first, so posters stop finding the socket before it closes. The fd of -1 set
    // below makes a second close return -1.
    if (socket_name(path, sizeof path, handle->group_mask, handle->pid, handle->seq))
        unlink(path);
    close(handle->fd);
    handle->fd = -1;
    return 0;
}

namespace tavrin_host {

int event_post(const void *message, uint32_t length)
{
    if (!message || length < 12 || length > NLK_MSG_MAX)
        return -1;
    uint32_t group = 0;
    // Copied bytewise because the message pointer carries no promise of alignment.
    std::memcpy(&group, static_cast<const unsigned char *>(message) + NLK_GROUP_OFFSET, 4);
    // Groups count from 1 to 32, one for each bit of the mask. A message outside that range
    // reaches nobody, which is reported as 0 subscribers, not as an error.
    if (group < 1 || group > 32)
        return 0;
    DIR *dir = opendir(BUS_DIR);
    if (!dir)
        return 0;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        closedir(dir);
        return -1;
    }
    int reached = 0;
    while (dirent *entry = readdir(dir)) {
        uint32_t mask = mask_of(entry->d_name);
        if (!(mask & NLK_GROUP_BIT(group)))
            continue;
        char path[sizeof(sockaddr_un::sun_path)];
        sockaddr_un addr{};
        if (std::snprintf(path, sizeof path, "%s/%s", BUS_DIR, entry->d_name) >=
                static_cast<int>(sizeof path) ||
            !to_address(addr, path))
            continue;
        // MSG_DONTWAIT keeps a subscriber with a full queue from stalling the poster: it misses
        // this message, is not counted, and keeps its socket file.
        ssize_t sent = sendto(fd, message, length, MSG_DONTWAIT | MSG_NOSIGNAL,
                              reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        if (sent == static_cast<ssize_t>(length))
            ++reached;
        else if (errno == ECONNREFUSED)
            unlink(path); // its owner is gone
    }
    close(fd);
    closedir(dir);
    return reached;
}

} // namespace tavrin_host
