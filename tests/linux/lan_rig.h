// A LAN of the sandbox's own network namespace: the bridge br-lan with
// 192.168.77.1/24, and hosts each in a network namespace of its own (a
// sleeping child holds it) behind a veth port of the bridge, with address
// 192.168.77.(10 + n) and hardware address 02:00:00:00:00:nn. Needs the
// sandbox's --net-admin; the kernel is the peer.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace linux_test {

class lan_rig {
public:
    lan_rig();
    ~lan_rig();
    lan_rig(const lan_rig &) = delete;
    lan_rig &operator=(const lan_rig &) = delete;

    // Adds host n (1-99); false when a step failed (the reason on stderr).
    bool add_host(int n);
    static std::string host_ip(int n) { return "192.168.77." + std::to_string(10 + n); }
    static std::string host_mac(int n);
    // A TCP connection from host n to the router's address and `port`,
    // within 3 s: 0 when it was accepted, else the errno of the failure
    // (ECONNREFUSED for a reset).
    int connect_from(int n, int port);
    // Runs a shell command in the router's namespace (the test's own);
    // its exit status.
    static int run(const std::string &command);

private:
    struct host {
        int n;
        pid_t holder;
    };
    std::vector<host> hosts_;
    pid_t holder_of(int n) const;
};

} // namespace linux_test
