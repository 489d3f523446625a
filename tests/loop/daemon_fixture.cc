#include "daemon_fixture.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tavrin_host.h"

void RunningDaemon::SetUp()
{
    tavrin_host::router_reset();
    daemon = live::start_daemon();
    ASSERT_TRUE(live::running(daemon)) << daemon.output();
    ASSERT_EQ(request(9), 0) << daemon.output();
}

void RunningDaemon::TearDown()
{
    live::stop(daemon);
}

int RunningDaemon::request(uint32_t command) { return live::daemon_request(command); }

int RunningDaemon::connect_raw()
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, live::DAEMON_SOCKET);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int RunningDaemon::post(uint32_t group, uint32_t code) { return live::post_event(group, code); }
