#include "ctrl_client.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "file_io.h"
#include "text.h"

namespace radio {
namespace {

long long now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool fill(sockaddr_un *addr, const char *path)
{
    memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    const size_t length = strlen(path);
    if (length == 0 || length >= sizeof addr->sun_path)
        return false;
    memcpy(addr->sun_path, path, length);
    return true;
}

unsigned g_sequence = 0;

// A socket bound to a fresh name in `dir`; -1 on failure. Its name is in
// *addr so that the caller removes it.
int bound_socket(const char *dir, sockaddr_un *addr)
{
    char name[sizeof addr->sun_path];
    text_out out;
    out_init(&out, name, sizeof name);
    out_str(&out, dir);
    out_str(&out, "/c");
    out_uint(&out, static_cast<unsigned long>(getpid()));
    out_str(&out, "-");
    out_uint(&out, ++g_sequence);
    if (!out_ok(&out) || !fill(addr, name))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (bind(fd, reinterpret_cast<sockaddr *>(addr), sizeof *addr) == 0)
            return fd;
        // A name left by an earlier process of the same pid.
        if (errno != EADDRINUSE || unlink(name) != 0)
            break;
    }
    close(fd);
    return -1;
}

} // namespace

int ctrl_request(const char *server_path, const char *client_dir, const char *command, size_t length, char *reply,
                 size_t cap, int timeout_ms)
{
    if (cap == 0)
        return CTRL_TOO_LONG;
    reply[0] = '\0';
    sockaddr_un server, local;
    if (!fill(&server, server_path) || tavrin_linux::own_dir(client_dir, 0700) != 0)
        return CTRL_NO_PEER;
    const int fd = bound_socket(client_dir, &local);
    if (fd < 0)
        return CTRL_NO_PEER;
    int result = CTRL_NO_PEER;
    if (connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0 &&
        send(fd, command, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length)) {
        const long long deadline = now_ms() + timeout_ms;
        result = CTRL_TIMEOUT;
        for (;;) {
            const long long left = deadline - now_ms();
            pollfd p = {fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            // One byte more than the caller takes shows a reply too long.
            const ssize_t n = recv(fd, reply, cap, 0);
            if (n < 0) {
                result = errno == ECONNREFUSED ? CTRL_NO_PEER : CTRL_TIMEOUT;
                break;
            }
            if (n > 0 && reply[0] == '<')
                continue; // an event message, not our reply
            if (static_cast<size_t>(n) >= cap) {
                result = CTRL_TOO_LONG;
                reply[0] = '\0';
                break;
            }
            reply[n] = '\0';
            result = static_cast<int>(n);
            break;
        }
    }
    close(fd);
    unlink(local.sun_path);
    return result;
}

} // namespace radio
