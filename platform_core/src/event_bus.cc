// The event bus. Each subscriber has, in the bus directory, a queue (a ring
// file that posters map, event_ring.h) and a datagram socket, its
// descriptor, which only wakes it: a poster appends the message to the ring
// of every subscriber of its group and sends an empty datagram when that
// subscriber had nothing waiting. So a reader that keeps reading loses
// nothing however fast messages come (the ring holds a large load), and a
// message that must be dropped is counted and reported to its reader
// (NLK_MSG_LOST), never lost silently.
//
//   /tmp/.tavrin/nlk/bus              generation (bumped when subscribers
//                                     come or go) and the next subscriber id
//   /tmp/.tavrin/nlk/sub.MASK.ID      a subscriber's socket (MASK in hex)
//   /tmp/.tavrin/nlk/ring.MASK.ID     its queue
//
// A poster lists the subscribers once and again only when the generation
// changed, so a post costs no system call but the wake-ups. Ids come from
// the bus file, so processes of different PID namespaces sharing /tmp never
// take each other's names. A subscriber that is gone without closing shows
// when a wake-up to it is refused (one is sent at least every 64 posts) and
// when a subscriber opens; either removes it.
#include "event_bus.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "event_ring.h"
#include "grow_list.h"
#include "monotonic.h"
#include "spin_lock.h"
#include "state_dir.h"
#include "tavrin_core.h"
#include "tavrin_event.h"

namespace {

using core::event_ring;
using core::lock_hold;

constexpr const char *BUS_DIR = "/tmp/.tavrin/nlk"; // inside core::STATE_DIR
constexpr const char *BUS_FILE = "/tmp/.tavrin/nlk/bus";
constexpr uint32_t PROBE_EVERY = 64;
constexpr int BUS_RECHECK_MS = 1000;

struct bus_head {
    uint32_t generation;
    uint32_t next_id;
    uint32_t lost_total; // messages dropped by every post of every process
};

// ---- The bus file ----------------------------------------------------------

struct bus_map {
    int fd; // meaningful while head is set
    bus_head *head;
    int64_t checked;
};
bus_map g_bus;
core::spin_lock g_bus_lock;

void unmap_bus()
{
    if (g_bus.head) {
        munmap(g_bus.head, 4096);
        close(g_bus.fd);
    }
    g_bus = bus_map{};
}

// The bus file, made when there is none, so that a post to a bus without
// subscribers costs nothing after the first. A bus directory removed under
// us is noticed within a second.
bus_head *bus()
{
    lock_hold hold(g_bus_lock);
    const int64_t now = core::monotonic_ms();
    if (g_bus.head && now - g_bus.checked > BUS_RECHECK_MS) {
        struct stat st {};
        g_bus.checked = now;
        if (fstat(g_bus.fd, &st) != 0 || st.st_nlink == 0)
            unmap_bus();
    }
    if (g_bus.head)
        return g_bus.head;
    if (!core::private_dir(core::STATE_DIR) || !core::private_dir(BUS_DIR))
        return nullptr;
    const int fd = core::open_private(BUS_FILE, O_RDWR | O_CREAT);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    void *p = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && core::reserve_space(fd, 4096))
        p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    g_bus.fd = fd;
    g_bus.head = static_cast<bus_head *>(p);
    g_bus.checked = now;
    return g_bus.head;
}

void bump_generation(bus_head *b) { __atomic_add_fetch(&b->generation, 1u, __ATOMIC_RELEASE); }

// ---- Names -----------------------------------------------------------------

bool name_of(char *out, size_t size, const char *kind, uint32_t mask, uint32_t id)
{
    const int n = snprintf(out, size, "%s/%s.%08x.%u", BUS_DIR, kind, mask, id);
    return n > 0 && static_cast<size_t>(n) < size;
}

bool to_address(sockaddr_un &addr, const char *path)
{
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (strlen(path) >= sizeof addr.sun_path)
        return false;
    strcpy(addr.sun_path, path);
    return true;
}

// "sub.MASK.ID": its mask and id; false for any other name.
bool parse_subscriber(const char *name, uint32_t *mask, uint32_t *id)
{
    if (strncmp(name, "sub.", 4) != 0)
        return false;
    char *end = nullptr;
    const unsigned long m = strtoul(name + 4, &end, 16);
    if (!end || *end != '.' || m == 0 || m > 0xffffffffu)
        return false;
    const char *digits = end + 1;
    const unsigned long i = strtoul(digits, &end, 10);
    if (end == digits || *end != '\0' || i > 0xffffffffu)
        return false;
    *mask = static_cast<uint32_t>(m);
    *id = static_cast<uint32_t>(i);
    return true;
}

void remove_subscriber(uint32_t mask, uint32_t id)
{
    char path[sizeof(sockaddr_un::sun_path)];
    if (name_of(path, sizeof path, "sub", mask, id))
        unlink(path);
    if (name_of(path, sizeof path, "ring", mask, id))
        unlink(path);
}

// The ring's pages come in one at a time, as they are touched: on a disk
// file system the kernel would otherwise read around the first fault, and
// for a sparse file of a megabyte that means filling every page of it with
// zeros before the subscriber's first write (about half a millisecond).
event_ring *map_ring(int fd)
{
    void *p = mmap(nullptr, core::RING_FILE_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return nullptr;
    madvise(p, core::RING_FILE_BYTES, MADV_RANDOM);
    return static_cast<event_ring *>(p);
}

// A socket connected to the subscriber at `path`; -1 (errno set) when
// there is none or it is gone (ECONNREFUSED).
int connect_to(const char *path)
{
    sockaddr_un addr{};
    if (!to_address(addr, path))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// ---- This process's subscriptions --------------------------------------------

struct subscription {
    int fd;
    dev_t device;
    ino_t inode;
    uint32_t mask, id;
    event_ring *ring;
    sockaddr_un self;
};
core::grow_list<subscription> g_subscriptions;
core::spin_lock g_subscriptions_lock;

void release(const subscription &s)
{
    remove_subscriber(s.mask, s.id);
    munmap(s.ring, core::RING_FILE_BYTES);
}

bool same_socket(int fd, const subscription &s)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_dev == s.device && st.st_ino == s.inode;
}

// Subscriptions whose descriptor was closed without nlk_msg_close (a caller
// that keeps only the descriptor closes it alone) are released.
void sweep_closed()
{
    for (size_t i = 0; i < g_subscriptions.count;) {
        if (same_socket(g_subscriptions.items[i].fd, g_subscriptions.items[i])) {
            ++i;
            continue;
        }
        release(g_subscriptions.items[i]);
        g_subscriptions.remove(i);
    }
}

// Subscribers of any process that are gone without closing: their sockets
// refuse a connection.
void sweep_gone(bus_head *b)
{
    DIR *dir = opendir(BUS_DIR);
    if (!dir)
        return;
    bool removed = false;
    while (dirent *entry = readdir(dir)) {
        uint32_t mask = 0, id = 0;
        char path[sizeof(sockaddr_un::sun_path)];
        if (!parse_subscriber(entry->d_name, &mask, &id) || !name_of(path, sizeof path, "sub", mask, id))
            continue;
        const int fd = connect_to(path);
        if (fd >= 0)
            close(fd);
        else if (errno == ECONNREFUSED) {
            remove_subscriber(mask, id);
            removed = true;
        }
    }
    closedir(dir);
    if (removed)
        bump_generation(b);
}

// The subscription of `fd`; a descriptor that moved (dup2 and close) is
// found by its socket.
subscription *find_subscription(int fd)
{
    for (subscription &s : g_subscriptions)
        if (s.fd == fd)
            return &s;
    for (subscription &s : g_subscriptions)
        if (same_socket(fd, s)) {
            s.fd = fd;
            return &s;
        }
    return nullptr;
}

// Empties the socket of its wake-ups.
void drain(int fd)
{
    char byte;
    while (recv(fd, &byte, 1, MSG_DONTWAIT) >= 0 || errno == EINTR) {
    }
}

constexpr int EMPTY = 0;

// Takes one message, or the news of lost ones, without waiting. While the
// ring holds messages the socket holds a wake-up, so a caller that waits
// for readability finds them; the reader empties the socket only when it
// found the ring empty, and looks again after that, since a poster may
// have added (and sent its wake-up) in between: then `refilled` is set,
// and the wake-up sent again. A lock that another process keeps past its
// bound reads as empty for now: the socket keeps its wake-up.
int take_one(const subscription &s, void *buffer, uint32_t size, bool *refilled)
{
    event_ring *ring = s.ring;
    *refilled = false;
    if (!core::ring_lock(ring, core::READ_LOCK_MS))
        return EMPTY;
    // Lost messages are reported once, as a netlink socket reports ENOBUFS,
    // before the ones that fit; a take that found the ring damaged has
    // just lost its messages.
    int result = EMPTY;
    if (!__atomic_load_n(&ring->lost, __ATOMIC_RELAXED))
        result = core::ring_take(ring, buffer, size);
    if (result == EMPTY && __atomic_exchange_n(&ring->lost, 0u, __ATOMIC_RELAXED))
        result = NLK_MSG_LOST;
    const bool empty = core::ring_empty(ring);
    if (empty)
        ring->wake_pending = 0;
    core::ring_unlock(ring);
    if (!empty)
        return result;
    drain(s.fd);
    if (!core::ring_lock(ring, core::READ_LOCK_MS)) {
        sendto(s.fd, "", 0, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&s.self), sizeof s.self);
        return result;
    }
    if (!core::ring_empty(ring) || __atomic_load_n(&ring->lost, __ATOMIC_RELAXED)) {
        ring->wake_pending = 1;
        sendto(s.fd, "", 0, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&s.self), sizeof s.self);
        *refilled = true;
    }
    core::ring_unlock(ring);
    return result;
}

// ---- Posting ---------------------------------------------------------------

struct target {
    uint32_t mask, id;
    int fd; // connected to the subscriber's socket
    event_ring *ring;
};

struct poster_view {
    bool listed;
    uint32_t generation;
    core::grow_list<target> targets;
};
poster_view g_view;
core::spin_lock g_view_lock;

void forget(const target &t)
{
    close(t.fd);
    munmap(t.ring, core::RING_FILE_BYTES);
}

// Opens what posting to a subscriber needs; false when it is not there, or
// is gone (then removed).
bool open_target(uint32_t mask, uint32_t id, target *out, bool *removed)
{
    char sub[sizeof(sockaddr_un::sun_path)], ring[sizeof(sockaddr_un::sun_path)];
    if (!name_of(sub, sizeof sub, "sub", mask, id) || !name_of(ring, sizeof ring, "ring", mask, id))
        return false;
    const int fd = connect_to(sub);
    if (fd < 0) {
        if (errno == ECONNREFUSED) {
            remove_subscriber(mask, id);
            *removed = true;
        }
        return false;
    }
    const int ring_fd = open(ring, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    event_ring *mapped = nullptr;
    if (ring_fd >= 0 && fstat(ring_fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<size_t>(st.st_size) >= core::RING_FILE_BYTES)
        mapped = map_ring(ring_fd);
    if (ring_fd >= 0)
        close(ring_fd);
    // Its head is checked at every use (event_ring.h), not here: a damaged
    // one is reset then, and its reader told.
    if (!mapped) {
        if (mapped)
            munmap(mapped, core::RING_FILE_BYTES);
        close(fd);
        return false;
    }
    *out = target{mask, id, fd, mapped};
    return true;
}

// Lists the subscribers anew, keeping what is open for those still there.
// A subscriber this process has no memory left to list is not kept, and
// the list is taken again at the next post.
void list_targets(bus_head *b, uint32_t generation)
{
    g_view.listed = true;
    g_view.generation = generation;
    core::grow_list<target> now{};
    bool removed = false;
    if (DIR *dir = opendir(BUS_DIR)) {
        while (dirent *entry = readdir(dir)) {
            uint32_t mask = 0, id = 0;
            if (!parse_subscriber(entry->d_name, &mask, &id))
                continue;
            target found{};
            bool kept = false;
            for (target &t : g_view.targets)
                if (t.id == id && t.mask == mask && t.fd >= 0) {
                    found = t;
                    t.fd = -1; // moved
                    kept = true;
                }
            if (!kept && !open_target(mask, id, &found, &removed))
                continue;
            if (!now.push(found)) {
                forget(found);
                g_view.listed = false;
            }
        }
        closedir(dir);
    }
    for (const target &t : g_view.targets)
        if (t.fd >= 0)
            forget(t);
    g_view.targets.take(now);
    if (removed)
        bump_generation(b);
}

} // namespace

namespace core {

int bus_post(const void *message, uint32_t length)
{
    uint32_t group = 0;
    memcpy(&group, static_cast<const unsigned char *>(message) + NLK_GROUP_OFFSET, 4);
    if (group < 1 || group > 32)
        return 0;
    bus_head *b = bus();
    if (!b)
        return 0;
    lock_hold hold(g_view_lock);
    const uint32_t generation = __atomic_load_n(&b->generation, __ATOMIC_ACQUIRE);
    if (!g_view.listed || generation != g_view.generation)
        list_targets(b, generation);
    const uint32_t bit = NLK_GROUP_BIT(group);
    int reached = 0;
    bool removed = false;
    for (target &t : g_view.targets) {
        if (!(t.mask & bit))
            continue;
        event_ring *ring = t.ring;
        if (!ring_lock(ring, POST_LOCK_MS)) {
            // Another process keeps the lock: the message is lost for this
            // subscriber alone, which hears of it at its next read.
            ring_count_lost(ring);
            __atomic_add_fetch(&b->lost_total, 1u, __ATOMIC_RELAXED);
            send(t.fd, "", 0, MSG_DONTWAIT | MSG_NOSIGNAL);
            continue;
        }
        const bool stored = ring_put(ring, message, length);
        bool wake = ++ring->since_wake >= PROBE_EVERY;
        if (stored) {
            wake = wake || !ring->wake_pending;
            ring->wake_pending = 1;
        } else {
            __atomic_add_fetch(&b->lost_total, 1u, __ATOMIC_RELAXED);
        }
        bool gone = false;
        if (wake) {
            ring->since_wake = 0;
            // Sent with the lock held, so a reader that finds the ring empty
            // afterwards has this wake-up in its socket to drain.
            gone = send(t.fd, "", 0, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno == ECONNREFUSED;
        }
        ring_unlock(ring);
        if (gone) {
            remove_subscriber(t.mask, t.id);
            forget(t);
            t.fd = -1;
            removed = true;
        } else if (stored) {
            ++reached;
        }
    }
    if (removed) {
        size_t left = 0;
        for (const target &t : g_view.targets)
            if (t.fd >= 0)
                g_view.targets.items[left++] = t;
        g_view.targets.count = left;
        bump_generation(b);
        g_view.generation = __atomic_load_n(&b->generation, __ATOMIC_ACQUIRE);
    }
    return reached;
}

} // namespace core

extern "C" int core_nlk_start_msg(void) { return bus() ? 0 : -1; }

extern "C" int core_nlk_msg_init(struct nlk_handle *handle, uint32_t group_mask)
{
    if (!handle || group_mask == 0)
        return -1;
    memset(handle, 0, sizeof *handle);
    handle->fd = -1;
    bus_head *head = bus();
    if (!head)
        return -1;
    lock_hold hold(g_subscriptions_lock);
    sweep_closed();
    sweep_gone(head);
    const uint32_t id = __atomic_add_fetch(&head->next_id, 1u, __ATOMIC_RELAXED);
    char ring_path[sizeof(sockaddr_un::sun_path)], sub_path[sizeof(sockaddr_un::sun_path)];
    sockaddr_un self{};
    if (!name_of(ring_path, sizeof ring_path, "ring", group_mask, id) ||
        !name_of(sub_path, sizeof sub_path, "sub", group_mask, id) || !to_address(self, sub_path))
        return -1;
    // The queue first, ready before the socket names the subscriber.
    // Its blocks are reserved now: on a full file system the subscription
    // fails here (ENOSPC), and no poster ever faults on its pages.
    const int ring_fd = core::open_private(ring_path, O_RDWR | O_CREAT | O_EXCL);
    if (ring_fd < 0)
        return -1;
    event_ring *ring = core::reserve_space(ring_fd, core::RING_FILE_BYTES) ? map_ring(ring_fd) : nullptr;
    const int error = errno;
    close(ring_fd);
    if (!ring) {
        unlink(ring_path);
        errno = error;
        return -1;
    }
    core::ring_init(ring);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const mode_t old_mask = umask(0177);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&self), sizeof self) == 0;
    umask(old_mask);
    struct stat st {};
    if (!bound || fstat(fd, &st) != 0 ||
        !g_subscriptions.push(subscription{fd, st.st_dev, st.st_ino, group_mask, id, ring, self})) {
        if (fd >= 0)
            close(fd);
        unlink(sub_path);
        unlink(ring_path);
        munmap(ring, core::RING_FILE_BYTES);
        return -1;
    }
    bump_generation(head);
    handle->group_mask = group_mask;
    handle->pid = static_cast<uint32_t>(getpid());
    handle->seq = id;
    handle->fd = fd;
    return 0;
}

extern "C" int core_nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size)
{
    if (!handle || !buffer || handle->fd < 0)
        return -1;
    subscription s{};
    {
        lock_hold hold(g_subscriptions_lock);
        const subscription *found = find_subscription(handle->fd);
        if (!found)
            return -1;
        s = *found;
    }
    // A caller that waited for readability never waits here: a wake-up
    // that finds the ring empty (a stray datagram, or one a poster sent
    // for a message already taken) answers 0 at once. A caller that did
    // not wait blocks until a message comes.
    pollfd p{s.fd, POLLIN, 0};
    const bool waited = poll(&p, 1, 0) == 1;
    for (;;) {
        bool refilled = false;
        const int r = take_one(s, buffer, size, &refilled);
        if (r != EMPTY)
            return r;
        if (refilled)
            continue;
        if (waited)
            return EMPTY;
        p.revents = 0;
        if (poll(&p, 1, -1) < 0)
            return errno == EINTR ? EMPTY : -1;
        if (p.revents & (POLLERR | POLLNVAL))
            return -1;
    }
}

extern "C" int core_nlk_msg_close(struct nlk_handle *handle)
{
    if (!handle || handle->fd < 0)
        return -1;
    bus_head *head = bus();
    {
        lock_hold hold(g_subscriptions_lock);
        for (size_t i = 0; i < g_subscriptions.count; ++i)
            if (g_subscriptions.items[i].fd == handle->fd) {
                release(g_subscriptions.items[i]);
                g_subscriptions.remove(i);
                break;
            }
    }
    close(handle->fd);
    handle->fd = -1;
    if (head)
        bump_generation(head);
    return 0;
}

extern "C" int core_event_post(const void *message, uint32_t length)
{
    if (!message || length < 12 || length > NLK_MSG_MAX)
        return -1;
    return core::bus_post(message, length);
}

extern "C" uint32_t core_event_missed(int fd)
{
    lock_hold hold(g_subscriptions_lock);
    const subscription *s = find_subscription(fd);
    return s ? __atomic_load_n(&s->ring->lost_total, __ATOMIC_RELAXED) : 0;
}

extern "C" uint32_t core_event_dropped_all(void)
{
    bus_head *b = bus();
    return b ? __atomic_load_n(&b->lost_total, __ATOMIC_RELAXED) : 0;
}
