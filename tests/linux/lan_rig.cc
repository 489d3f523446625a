/*
 * Builds a small LAN out of ip and nsenter commands, with the kernel playing the hosts. The
 * constructor makes the bridge, add_host joins a host to it, and connect_from opens a connection
 * from inside that host's namespace. The pid of a sleeping child ties these together: while the
 * child lives the namespace stays, and the pid is how ip, nsenter and setns find it. A bridge that
 * could not be made is only reported on stderr, and add_host then fails when it attaches its port.
 */
#include "lan_rig.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/time.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace linux_test {
namespace {

// The sleeping child that holds a network namespace: it unshares, tells
// the parent through the pipe, and waits to be killed.
pid_t namespace_holder()
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        const char ok = unshare(CLONE_NEWNET) == 0 ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1)
            _exit(1);
        // pause returns after a handled signal, hence the loop.
        for (;;)
            pause();
    }
    // Closed before the read: if the child dies without answering, the pipe then has no writer
    // left and read returns 0 instead of blocking.
    close(ready[1]);
    char answer = 'n';
    const bool up = child > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
    // A child that answered 'n' is still asleep in the old namespace, so it has to be killed and
    // reaped. After a failed fork child is -1 and is returned as it is.
    if (!up && child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

} // namespace

lan_rig::lan_rig()
{
    // An address of its own: a bridge that takes its ports' changes address
    // with each new port, and the kernel then forgets its neighbours.
    if (run("ip link add br-lan address 02:00:00:00:01:00 type bridge && ip addr add 192.168.77.1/24 dev br-lan && ip link set br-lan up "
            "&& ip link set lo up") != 0)
        std::fprintf(stderr, "lan rig: the bridge could not be made (is the sandbox --net-admin?)\n");
}

lan_rig::~lan_rig()
{
    for (const host &h : hosts_) {
        // Deleted here: a namespace's own links go only some time after it.
        run("ip link del lan" + std::to_string(h.n) + " 2>/dev/null");
        // SIGKILL ends the sleeping child and with it the hold on the namespace; the wait keeps it
        // from staying a zombie of the test process.
        kill(h.holder, SIGKILL);
        waitpid(h.holder, nullptr, 0);
    }
    run("ip link del br-lan 2>/dev/null");
}

std::string lan_rig::host_mac(int n)
{
    // Seventeen characters and the NUL. The number is in hex here but decimal in host_ip: host 20
    // gets a hardware address ending in 14 and the address 192.168.77.30.
    char text[18];
    std::snprintf(text, sizeof text, "02:00:00:00:00:%02x", n);
    return text;
}

int lan_rig::run(const std::string &command) { return std::system(command.c_str()); }

pid_t lan_rig::holder_of(int n) const
{
    for (const host &h : hosts_)
        if (h.n == n)
            return h.holder;
    return -1;
}

bool lan_rig::add_host(int n)
{
    const pid_t holder = namespace_holder();
    if (holder < 0) {
        std::fprintf(stderr, "lan rig: no namespace for host %d\n", n);
        return false;
    }
    // Recorded before the commands run, so the destructor also cleans up a host whose setup stops
    // halfway.
    hosts_.push_back(host{n, holder});
    const std::string port = "lan" + std::to_string(n), peer = "lanp" + std::to_string(n);
    const std::string in_host = "nsenter -t " + std::to_string(holder) + " -n ";
    // The peer must be moved into the namespace before the nsenter commands can find it, and it
    // gets its IP address only there because a move drops addresses. The && chain stops at the
    // first failure.
    const std::string steps = "ip link add " + port + " type veth peer name " + peer +
                              " && ip link set " + port + " master br-lan up && ip link set " + peer + " netns " +
                              std::to_string(holder) + " && " + in_host + "ip link set lo up && " + in_host +
                              "ip link set " + peer + " address " + host_mac(n) + " && " + in_host + "ip addr add " +
                              host_ip(n) + "/24 dev " + peer + " && " + in_host + "ip link set " + peer + " up";
    if (run(steps) != 0) {
        std::fprintf(stderr, "lan rig: host %d could not be set up\n", n);
        return false;
    }
    return true;
}

int lan_rig::connect_from(int n, int port)
{
    const pid_t holder = holder_of(n);
    if (holder < 0)
        return EINVAL;
    int result[2];
    if (pipe(result) != 0)
        return errno;
    // A child makes the connection because setns changes the namespace of its caller; the test
    // itself must stay in the router's.
    const pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        int error = 0;
        const std::string path = "/proc/" + std::to_string(holder) + "/ns/net";
        const int ns = open(path.c_str(), O_RDONLY);
        if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) {
            error = errno ? errno : EINVAL;
        } else {
            // A blocking connect bounded by SO_SNDTIMEO: its errno comes
            // back translated under qemu-user, where SO_ERROR's does not.
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            const timeval limit{3, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(port));
            inet_pton(AF_INET, "192.168.77.1", &to.sin_addr);
            // When SO_SNDTIMEO runs out, connect fails with EINPROGRESS, which is reported as the
            // timeout it is.
            if (connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
                error = errno == EINPROGRESS ? ETIMEDOUT : errno;
        }
        if (write(result[1], &error, sizeof error) != sizeof error)
            _exit(1);
        // _exit skips the exit handlers and buffered output the child inherited from the test.
        _exit(0);
    }
    close(result[1]);
    // Stands for a child that could not be started or ended without sending its result.
    int error = EIO;
    if (child < 0 || read(result[0], &error, sizeof error) != sizeof error)
        error = EIO;
    close(result[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return error;
}

} // namespace linux_test
