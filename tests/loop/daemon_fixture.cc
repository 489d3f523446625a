#include "daemon_fixture.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tavrin_host.h"
#include "tavrin_ipc.h"

namespace {
const char *const kSocket = "/tmp/.orvane.ipc";
}

void RunningDaemon::SetUp()
{
    unlink(kSocket);
    tavrin_host::router_reset();
    daemon = live::start({live::built("daemon/orvane")});
    ASSERT_TRUE(live::wait_path(kSocket, 20000)) << daemon.output();
    // Serving means started: the socket opens last.
    for (int i = 0; i < 200 && request(9) != 0; ++i)
        live::sleep_ms(20);
}

void RunningDaemon::TearDown()
{
    live::stop(daemon);
}

int RunningDaemon::request(uint32_t command)
{
    ipc_arg a{4, 4, 0}, b{4, 4, 0}, c{4, 4, 0};
    return qv_ipc(kSocket, command, 3, &a, &b, &c);
}

int RunningDaemon::connect_raw()
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, kSocket);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int RunningDaemon::post(uint32_t group, uint32_t code)
{
    uint8_t message[12] = {};
    std::memcpy(message, &code, 4);
    std::memcpy(message + 8, &group, 4);
    return tavrin_host::event_post(message, sizeof message);
}
