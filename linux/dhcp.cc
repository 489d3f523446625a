// The LAN DHCP server's record: `enable` is the platform's own switch (the
// state directory's "dhcp_enable"; a program the configuration names
// starts or stops the server when it changes), the two other words the
// pool's first and last address in the server's configuration file.
#include <stdlib.h>
#include <string.h>

#include "child_run.h"
#include "file_io.h"
#include "linux_config.h"
#include "tavrin_dhcp.h"
#include "udhcpd_conf.h"

namespace tavrin_linux {
namespace {

constexpr int CONTROL_TIME_LIMIT_MS = 3000;

bool enabled(const linux_config &c)
{
    char path[256], text[8];
    if (!join_path(path, sizeof path, c.state_dir, "dhcp_enable"))
        return true;
    const ssize_t n = read_small_file(path, text, sizeof text);
    return !(n > 0 && text[0] == '0'); // on until switched off
}

} // namespace
} // namespace tavrin_linux

using namespace tavrin_linux;

extern "C" int get_dhcp_config(dhcp_server_cfg *cfg)
{
    const linux_config *c = config();
    if (!cfg || !c)
        return -1;
    char *text = static_cast<char *>(malloc(UDHCPD_CONF_MAX));
    const ssize_t n = text ? read_small_file(c->dhcp_conf, text, UDHCPD_CONF_MAX) : -1;
    dhcp_pool pool;
    const int parsed = n >= 0 && static_cast<size_t>(n) < UDHCPD_CONF_MAX ? udhcpd_conf_pool(text, static_cast<size_t>(n), &pool) : -1;
    free(text);
    if (parsed != 0)
        return -2;
    cfg->enable = enabled(*c) ? 1 : 0;
    cfg->reserved[0] = pool.start;
    cfg->reserved[1] = pool.end;
    return 0;
}

extern "C" int set_dhcp_config(const dhcp_server_cfg *cfg)
{
    const linux_config *c = config();
    if (!cfg || !c)
        return -1;
    int result = 0;
    if (cfg->reserved[0] && cfg->reserved[1]) {
        char *text = static_cast<char *>(malloc(UDHCPD_CONF_MAX * 2));
        const ssize_t n = text ? read_small_file(c->dhcp_conf, text, UDHCPD_CONF_MAX) : -1;
        const dhcp_pool pool{cfg->reserved[0], cfg->reserved[1]};
        const int length = n >= 0 && static_cast<size_t>(n) < UDHCPD_CONF_MAX
                               ? udhcpd_conf_rewrite(text, static_cast<size_t>(n), pool, text + UDHCPD_CONF_MAX, UDHCPD_CONF_MAX)
                               : -1;
        if (length < 0 || write_file_atomic(c->dhcp_conf, text + UDHCPD_CONF_MAX, static_cast<size_t>(length), 0644) != 0)
            result = -2;
        free(text);
        if (result != 0)
            return result;
    }
    const bool on = cfg->enable != 0;
    if (on != enabled(*c)) {
        if (c->dhcp_control[0]) {
            const char *const argv[] = {c->dhcp_control, on ? "start" : "stop", nullptr};
            if (child_run(argv, nullptr, 0, CONTROL_TIME_LIMIT_MS) != 0)
                return -3; // the server was not switched: the switch keeps its value
        }
        char path[256];
        if (make_dirs(c->state_dir, 0755) != 0 || !join_path(path, sizeof path, c->state_dir, "dhcp_enable") ||
            write_file_atomic(path, on ? "1\n" : "0\n", 2, 0644) != 0)
            return -4;
    }
    return 0;
}
