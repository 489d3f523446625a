// The host platform's IPC server on one connection's bytes: the client sends
// them (whole or cut short, then closes its side) and the server decodes
// them for real. Every input goes to two servers: a service with a handler
// that reads and writes every byte of every buffer it is given, and the
// daemon's server with the daemon's command rules, whose handler reads and
// writes the whole copy its command's rule promises, so a request the rules
// let through with less shows as an overflow.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "orvane/orvane_rules.h"
#include "tavrin_host.h"
#include "tavrin_ipc.h"

namespace {

const char *const kServicePath = "/tmp/fuzz-ipc-service";
const char *const DAEMON_PATH = "/tmp/fuzz-ipc-daemon";

volatile uint8_t g_sink;

void touch(uint8_t *bytes, size_t length)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
        bytes[i] = static_cast<uint8_t>(bytes[i] ^ 0xa5);
    }
    g_sink = sum;
}

int service_handler(void *, uint32_t, ipc_arg *args)
{
    for (int i = 0; i < 3; ++i)
        if (args[i].kind == IPC_KIND_BUFFER) {
            const size_t room = args[i].length < IPC_MIN_HANDLER_COPY ? IPC_MIN_HANDLER_COPY : args[i].length;
            touch(reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(args[i].value)), room);
        }
    return 0;
}

int daemon_handler(uint32_t command, void *arg1, int32_t, int32_t)
{
    for (const ipc_command_rule &rule : orvane_command_rules) {
        if (rule.command != command)
            continue;
        if (rule.args[0].kind == IPC_KIND_BUFFER) {
            const size_t least = rule.args[0].least;
            touch(static_cast<uint8_t *>(arg1), least < IPC_MIN_HANDLER_COPY ? IPC_MIN_HANDLER_COPY : least);
        }
        return 0;
    }
    return -1; // like the daemon's dispatch: a command without a rule touches no argument
}

int connect_to(const char *path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends `data`, closes the sending side, lets the server serve and drains
// the reply.
template <typename Serve>
void one_connection(const char *path, const uint8_t *data, size_t size, Serve serve)
{
    const int fd = connect_to(path);
    if (fd < 0)
        std::abort();
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break; // a full socket buffer: the server sees a cut request
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    serve();
    uint8_t scratch[4096];
    while (recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
    close(fd);
}

int g_service_fd = -1;

void start_servers()
{
    unlink(kServicePath);
    unlink(DAEMON_PATH);
    g_service_fd = tavrin_host::service_listen(kServicePath);
    if (g_service_fd < 0 || kw_ipcserver_init2(DAEMON_PATH, daemon_handler) != 0 ||
        ipc_server_set_rules(orvane_command_rules, ORVANE_COMMAND_RULE_COUNT) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (start_servers(), true);
    (void)started;
    one_connection(kServicePath, data, size,
                   [] { tavrin_host::service_serve_one(g_service_fd, service_handler, nullptr); });
    one_connection(DAEMON_PATH, data, size, [] { ipc_server_accept2(); });
    return 0;
}
