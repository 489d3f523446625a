// tavrin-lanwatch: the router's one watcher of the LAN bridge's neighbours,
// started by the router's init before orvane. It posts a host event for
// each host that appears, changes its hardware address or leaves, and
// reads the whole table again every minute and after the kernel dropped
// messages, so no change is lost. SIGTERM or SIGINT ends it (status 0).
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "lan_watch.h"
#include "linux_config.h"

namespace {

volatile sig_atomic_t stopping = 0;

void stop(int) { stopping = 1; }

tavrin_linux::lan_watch watch; // 12 KiB: not on the stack

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        fprintf(stderr, "usage: %s (no options; the configuration file is %s)\n", argv[0], LINUX_CONFIG_PATH);
        return 2;
    }
    const tavrin_linux::linux_config *c = tavrin_linux::config();
    if (!c) {
        fprintf(stderr, "tavrin-lanwatch: %s cannot be read or is refused\n", LINUX_CONFIG_PATH);
        return 1;
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = stop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    if (tavrin_linux::lan_watch_open(&watch, c->lan_bridge) != 0) {
        fprintf(stderr, "tavrin-lanwatch: cannot open a route netlink socket\n");
        return 1;
    }
    bool reported = false;
    unsigned waited_ms = 60000; // a sync at once
    while (!stopping) {
        if (waited_ms >= 60000) {
            const bool synced = tavrin_linux::lan_watch_sync(&watch) == 0;
            if (!synced && !reported)
                fprintf(stderr, "tavrin-lanwatch: no bridge %s yet; trying every second\n", c->lan_bridge);
            reported = !synced;
            waited_ms = synced ? 0 : 59000;
        }
        if (tavrin_linux::lan_watch_take(&watch, 1000) < 0) {
            fprintf(stderr, "tavrin-lanwatch: the route netlink socket failed\n");
            return 1;
        }
        waited_ms += 1000;
    }
    tavrin_linux::lan_watch_close(&watch);
    return 0;
}
