// Server side of the typed IPC. One request per connection. The server is
// single-threaded and never waits on one client while others are ready:
// each connection has a buffer of its own and is read only when its bytes
// are there, so a client that connects and stalls is held aside (a bounded
// number of them, each for a bounded time) while the rest are served.
//
// The descriptor a caller waits on is the listening socket while no
// connection is held, so a request costs its accept, one read and the
// reply's write; while some are held it is an epoll descriptor over the
// listening socket, the held connections and a timer set to the earliest
// deadline of a held one (so a caller that waits on it alone still drops
// them in time). The caller reads it afresh for every wait.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include "call_budget.h"
#include "console_write.h"
#include "ipc_server.h"
#include "ipc_wire.h"
#include "monotonic.h"
#include "tavrin_core.h"

namespace {

using core::wire_reply;
using core::wire_request;

// Connections held while their request arrives; a new one past them takes
// the place of one of them. More than a flood of a few hundred local
// clients that send nothing or dribble, so a client among them that sends
// within its 200 ms keeps its place (each slot's buffer is touched only
// when used).
constexpr int HELD_MAX = 256;
// A request up to this size is read into the connection's own buffer (the
// byte past the head and a handler copy's worth is how bytes beyond the
// announced ones show); a larger one gets a buffer of its size.
constexpr size_t INLINE_BYTES = sizeof(wire_request) + IPC_MIN_HANDLER_COPY + 1;
// A connection is often accepted the moment its client connected, a few
// microseconds before the request: it gets this long for its first bytes
// unless another client is ready first, before it is held aside.
constexpr int GRACE_MS = 2;
// A reply larger than this asks for a socket buffer that takes it whole.
constexpr size_t LARGE_REPLY = 64 * 1024;
constexpr uint64_t LISTEN_TAG = ~uint64_t{0};
constexpr uint64_t TIMER_TAG = ~uint64_t{1};

} // namespace

namespace core {

// Plain records, set up by open_server: a server's memory is touched only
// once it serves.
struct connection {
    int fd;             // -1: a free slot
    bool held;          // registered with epoll, waiting for its bytes
    int64_t deadline;   // the whole request by then (ms, monotonic)
    int64_t accepted;   // order of acceptance, for choosing whom to drop
    size_t got;         // bytes read
    long total;         // head and payload once the head is in, else -1
    unsigned char *big; // the buffer of a request larger than INLINE_BYTES
    unsigned char bytes[INLINE_BYTES];

    unsigned char *data() { return big ? big : bytes; }
};

struct server {
    int listen_fd;
    int wait_fd;
    int timer_fd;
    int64_t armed;      // the deadline the timer is set to, 0 when unset
    bool listen_in_set; // the listening socket is in the epoll set
    core_service_handler handler;
    void *context;
    int held;
    int64_t accepts;
    connection slots[HELD_MAX];
};

} // namespace core

namespace {

using core::connection;
using core::server;

// Every copy handed to a handler lives here: up to IPC_MAX_BUFFER bytes in
// all, each padded with zeros to at least IPC_MIN_HANDLER_COPY.
alignas(8) unsigned char g_arena[IPC_MAX_BUFFER + core::ARG_COUNT * IPC_MIN_HANDLER_COPY];

bool fill_address(sockaddr_un &addr, const char *path)
{
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (!path || strlen(path) >= sizeof addr.sun_path)
        return false;
    strcpy(addr.sun_path, path);
    return true;
}

// A path that holds a socket nobody listens on is stale.
bool is_stale_socket(const char *path)
{
    struct stat st {};
    if (lstat(path, &st) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode)) {
        errno = EEXIST; // never replace anything but a socket
        return false;
    }
    sockaddr_un addr{};
    fill_address(addr, path);
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    bool live = connect(probe, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    if (live) {
        // Another server answers there. One of another user holds the path
        // to take this server's clients: said, with who it is.
        ucred holder{};
        socklen_t size = sizeof holder;
        if (getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &holder, &size) == 0 && holder.uid != geteuid()) {
            char line[256];
            const int n = snprintf(line, sizeof line, "tavrin: %s is held by a server of uid %u (pid %d): not started\n",
                                   path, static_cast<unsigned>(holder.uid), static_cast<int>(holder.pid));
            if (n > 0)
                core::console_write(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
        }
        errno = EADDRINUSE;
    }
    close(probe);
    return !live;
}

// Closing the descriptor also takes it out of the epoll set.
void drop(server &s, connection &c)
{
    close(c.fd);
    c.fd = -1;
    free(c.big);
    c.big = nullptr;
    if (c.held) {
        c.held = false;
        --s.held;
    }
}

// The request is complete in c.data(): hands the handler its copies and
// sends the reply.
void answer(server &s, connection &c)
{
    wire_request request;
    memcpy(&request, c.data(), sizeof request);
    size_t next = sizeof request;
    ipc_arg args[core::ARG_COUNT];
    unsigned char *copy[core::ARG_COUNT] = {};
    size_t used = 0;
    for (int i = 0; i < core::ARG_COUNT; ++i) {
        const core::wire_arg &w = request.args[i];
        if (static_cast<uint32_t>(i) >= request.argc) {
            args[i] = ipc_arg{IPC_KIND_INT, 4, 0};
        } else if (w.kind == IPC_KIND_INT) {
            args[i] = ipc_arg{IPC_KIND_INT, 4, static_cast<ipc_word>(w.value)};
        } else {
            const size_t room = w.length < IPC_MIN_HANDLER_COPY ? IPC_MIN_HANDLER_COPY : w.length;
            copy[i] = g_arena + used;
            used += (room + 7u) & ~size_t{7};
            memcpy(copy[i], c.data() + next, w.length);
            memset(copy[i] + w.length, 0, room - w.length);
            next += w.length;
            args[i] = ipc_arg{IPC_KIND_BUFFER, w.length,
                              static_cast<ipc_word>(reinterpret_cast<uintptr_t>(copy[i]))};
        }
    }
    wire_reply reply{};
    reply.magic = core::REPLY_MAGIC;
    core::call_budget_begin();
    reply.result = s.handler(s.context, request.command, args);
    core::call_budget_end();
    iovec parts[1 + core::ARG_COUNT];
    int count = 0;
    parts[count++] = iovec{&reply, sizeof reply};
    size_t bytes = sizeof reply;
    for (int i = 0; i < core::ARG_COUNT; ++i)
        if (copy[i] && request.args[i].length) {
            parts[count++] = iovec{copy[i], request.args[i].length};
            bytes += request.args[i].length;
        }
    if (bytes > LARGE_REPLY) {
        const int size = static_cast<int>(2 * bytes);
        setsockopt(c.fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    // A reply the socket takes whole leaves at once; a larger one waits for
    // its reader within the reply deadline.
    core::write_parts(c.fd, parts, count, core::monotonic_ms() + core::REPLY_DEADLINE_MS);
}

enum class outcome {
    served,
    held,
    dropped,
};

// Waits up to GRACE_MS for a new connection's bytes, but not while another
// client (a new connection or a held one) is ready. True when they came.
bool first_bytes_come(const server &s, const connection &c)
{
    pollfd fds[3] = {{c.fd, POLLIN, 0}, {s.listen_fd, POLLIN, 0}, {s.wait_fd, POLLIN, 0}};
    int r;
    while ((r = poll(fds, s.held ? 3 : 2, GRACE_MS)) < 0 && errno == EINTR) {
    }
    return r > 0 && fds[0].revents;
}

// Reads what the connection has; a complete request is answered at once.
// Never reads more than one byte past the announced request, which is how
// bytes beyond it are found without another call.
outcome advance(server &s, connection &c)
{
    // A fresh connection's client is often the process this one just woke
    // on the same CPU, about to send: it is let run first, then waited for.
    int grace = c.held ? 0 : 2;
    for (;;) {
        const size_t limit = c.total < 0 ? INLINE_BYTES : static_cast<size_t>(c.total) + 1;
        const ssize_t n = recv(c.fd, c.data() + c.got, limit - c.got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (grace == 2) {
                --grace;
                sched_yield();
                continue;
            }
            if (!grace || !first_bytes_come(s, c))
                break;
            grace = 0;
            continue;
        }
        if (n <= 0) {
            drop(s, c); // gone, or a failed read, before the request was whole
            return outcome::dropped;
        }
        c.got += static_cast<size_t>(n);
        if (c.total < 0 && c.got >= sizeof(wire_request)) {
            wire_request head;
            memcpy(&head, c.bytes, sizeof head);
            const long payload = core::request_payload(head);
            if (payload < 0) {
                drop(s, c);
                return outcome::dropped;
            }
            c.total = static_cast<long>(sizeof head) + payload;
            if (static_cast<size_t>(c.total) + 1 > INLINE_BYTES) {
                c.big = static_cast<unsigned char *>(malloc(static_cast<size_t>(c.total) + 1));
                if (!c.big) {
                    drop(s, c);
                    return outcome::dropped;
                }
                memcpy(c.big, c.bytes, c.got);
            }
        }
        if (c.total >= 0 && c.got > static_cast<size_t>(c.total)) {
            drop(s, c); // more bytes than the head announced
            return outcome::dropped;
        }
        if (c.total >= 0 && c.got == static_cast<size_t>(c.total)) {
            answer(s, c);
            drop(s, c);
            return outcome::served;
        }
    }
    if (!c.held) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = static_cast<uint64_t>(&c - s.slots);
        if (epoll_ctl(s.wait_fd, EPOLL_CTL_ADD, c.fd, &e) != 0) {
            drop(s, c);
            return outcome::dropped;
        }
        c.held = true;
        c.deadline = core::monotonic_ms() + core::REQUEST_DEADLINE_MS;
        ++s.held;
    }
    return outcome::held;
}

// A free slot for a new connection. When every slot is held, the one held
// longest that sent nothing goes, else the one held longest: a flood of
// idle connections then costs each of them its place, not the others.
connection &free_slot(server &s)
{
    connection *victim = nullptr;
    for (connection &c : s.slots) {
        if (c.fd < 0)
            return c;
        const bool better = !victim || (c.got == 0 && victim->got != 0) ||
                            ((c.got == 0) == (victim->got == 0) && c.accepted < victim->accepted);
        if (better)
            victim = &c;
    }
    drop(s, *victim);
    return *victim;
}

outcome accept_one(server &s)
{
    const int fd = accept4(s.listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return outcome::dropped;
    connection &c = free_slot(s);
    c.fd = fd;
    c.accepted = ++s.accepts;
    c.got = 0;
    c.total = -1;
    return advance(s, c);
}

// Sets the timer to the earliest deadline of a held connection, or unsets
// it; a timer set anew reads as not expired.
void rearm(server &s)
{
    int64_t earliest = 0;
    for (const connection &c : s.slots)
        if (c.held && (earliest == 0 || c.deadline < earliest))
            earliest = c.deadline;
    if (earliest == s.armed)
        return;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(earliest / 1000);
    when.it_value.tv_nsec = static_cast<long>(earliest % 1000) * 1000000L;
    timerfd_settime(s.timer_fd, TFD_TIMER_ABSTIME, &when, nullptr);
    s.armed = earliest;
}

int step_held(server &s);

// The descriptor to wait on after this step.
int wait_descriptor(const server &s) { return s.held || s.armed ? s.wait_fd : s.listen_fd; }

// After a step: the timer follows the held connections, and the listening
// socket is in the epoll set only while the set is what the caller waits
// on (a waiter more on it would cost every connect its wake-up).
void settle(server &s)
{
    rearm(s);
    const bool want = wait_descriptor(s) == s.wait_fd;
    if (want == s.listen_in_set)
        return;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = LISTEN_TAG;
    if (epoll_ctl(s.wait_fd, want ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, s.listen_fd, &e) == 0)
        s.listen_in_set = want;
}

// One step: connections past their deadline go; then a held connection
// whose bytes came, or a new one. At most one request is answered.
int step(server &s)
{
    if (s.held == 0 && s.armed == 0) {
        const int r = accept_one(s) == outcome::served ? 0 : -1;
        if (s.held)
            settle(s);
        return r;
    }
    const int r = step_held(s);
    settle(s);
    return r;
}

int step_held(server &s)
{
    const int64_t now = core::monotonic_ms();
    for (connection &c : s.slots)
        if (c.held && now >= c.deadline)
            drop(s, c);
    epoll_event ready[64];
    const int n = epoll_wait(s.wait_fd, ready, 64, 0);
    bool listener_ready = false;
    for (int i = 0; i < n; ++i) {
        if (ready[i].data.u64 == LISTEN_TAG) {
            listener_ready = true;
            continue;
        }
        if (ready[i].data.u64 == TIMER_TAG)
            continue; // its deadlines were handled above
        connection &c = s.slots[ready[i].data.u64];
        if (c.held && advance(s, c) == outcome::served)
            return 0;
    }
    if (listener_ready)
        return accept_one(s) == outcome::served ? 0 : -1;
    return -1;
}

void close_server(server &s)
{
    for (connection &c : s.slots)
        if (c.fd >= 0)
            drop(s, c);
    if (s.wait_fd >= 0)
        close(s.wait_fd);
    if (s.timer_fd >= 0)
        close(s.timer_fd);
    s.wait_fd = s.timer_fd = -1;
    s.armed = 0;
}

bool open_server(server &s, int listen_fd, core_service_handler handler, void *context)
{
    for (connection &c : s.slots) {
        c.fd = -1;
        c.held = false;
        c.big = nullptr;
    }
    s.listen_fd = listen_fd;
    s.handler = handler;
    s.context = context;
    s.held = 0;
    s.accepts = 0;
    s.armed = 0;
    s.listen_in_set = false;
    s.wait_fd = epoll_create1(EPOLL_CLOEXEC);
    s.timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    epoll_event timer{};
    timer.events = EPOLLIN;
    timer.data.u64 = TIMER_TAG;
    if (s.wait_fd < 0 || s.timer_fd < 0 || epoll_ctl(s.wait_fd, EPOLL_CTL_ADD, s.timer_fd, &timer) != 0) {
        close_server(s);
        return false;
    }
    return true;
}

// The servers of service_serve_one, by listening socket (a process serves
// one or two).
constexpr int SERVERS_MAX = 4;
server *g_services[SERVERS_MAX];

server *service_for(int listen_fd, core_service_handler handler, void *context)
{
    server **free_entry = nullptr;
    for (server *&entry : g_services) {
        if (entry && entry->listen_fd == listen_fd) {
            entry->handler = handler;
            entry->context = context;
            return entry;
        }
        if (!entry && !free_entry)
            free_entry = &entry;
    }
    if (!free_entry)
        return nullptr;
    server *s = core::server_open(listen_fd, handler, context);
    if (!s)
        return nullptr;
    *free_entry = s;
    return s;
}

volatile sig_atomic_t g_stop;

void on_stop(int) { g_stop = 1; }

} // namespace

namespace core {

server *server_open(int listen_fd, core_service_handler handler, void *context)
{
    // Its own memory, once per listening socket: a server takes 130 KiB,
    // which a process that serves none should not carry.
    auto *s = static_cast<server *>(calloc(1, sizeof(server)));
    if (!s || !open_server(*s, listen_fd, handler, context)) {
        free(s);
        return nullptr;
    }
    return s;
}

void server_close(server *s)
{
    close_server(*s);
    free(s);
}

int server_wait_fd(const server *s) { return wait_descriptor(*s); }

int server_step(server *s) { return step(*s); }

} // namespace core

extern "C" int core_service_listen(const char *path)
{
    sockaddr_un final_addr{};
    if (!fill_address(final_addr, path) || !is_stale_socket(path))
        return -1;
    // Bind under a temporary name, owner-only, then move it into place: the
    // path never names a socket that others could reach first.
    char temp[sizeof final_addr.sun_path];
    if (snprintf(temp, sizeof temp, "%s.%d.new", path, static_cast<int>(getpid())) >=
        static_cast<int>(sizeof temp))
        return -1;
    sockaddr_un temp_addr{};
    fill_address(temp_addr, temp);
    unlink(temp);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    mode_t old_mask = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr *>(&temp_addr), sizeof temp_addr);
    umask(old_mask);
    if (bound != 0 || listen(fd, 64) != 0 || rename(temp, path) != 0) {
        unlink(temp);
        close(fd);
        return -1;
    }
    return fd;
}

extern "C" int core_service_serve_one(int listen_fd, core_service_handler handler, void *context)
{
    if (listen_fd < 0 || !handler)
        return -1;
    server *s = service_for(listen_fd, handler, context);
    return s ? step(*s) : -1;
}

extern "C" int core_service_run(int listen_fd, core_service_handler handler, void *context)
{
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    server *s = listen_fd >= 0 && handler ? service_for(listen_fd, handler, context) : nullptr;
    if (!s)
        return -1;
    while (!g_stop) {
        fd_set readable;
        FD_ZERO(&readable);
        timeval tv{0, 200000};
        const int fd = wait_descriptor(*s);
        FD_SET(fd, &readable);
        if (select(fd + 1, &readable, nullptr, nullptr, &tv) > 0)
            step(*s);
    }
    return 0;
}
