// orvane-ipc: the daemon's client on the router, from a shell, through the
// platform's qv_ipc. Written like the deliverables: C headers only, nothing
// of the C++ runtime, no allocation.
//
//   orvane-ipc [--data HEX] COMMAND [BYTES]
//                                 COMMAND a number (9: a tick; 257: the LED
//                                 record); with BYTES the first argument is a
//                                 buffer of that many zero bytes (kind 5);
//                                 --data HEX starts it with those bytes (a
//                                 record to send, e.g. the deny list's set,
//                                 1024), BYTES then at least their count and
//                                 their count when left out
//   orvane-ipc NAME [N]           a command of the daemon's table by name
//                                 (LED_CMD_GET); a record comes back decoded
//                                 field by field; N: an INT argument
//   orvane-ipc list               the daemon's commands, by number and name
//   orvane-ipc status             the module states in one view
//
// A numbered request prints "result R" and, for a buffer, "bytes N" and its
// bytes in hex on one line, as scripts read it. When the daemon does not
// answer the client says what is at its socket. Exit status 0 when the
// daemon answered 0, 1 when it answered another result or did not answer,
// 2 for a wrong command line.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "hex_digit.h"
#include "orvane/boa_deny_cfg.h"
#include "orvane/led_ctrl_cfg.h"
#include "orvane/orvane_commands.h"
#include "orvane/orvane_ipc.h"
#include "orvane/skyvane_cfg.h"
#include "orvane/vpn_route_cfg.h"
#include "tavrin_ipc.h"

namespace {

// The records a command's argument may carry, as the daemon's table names
// them.
enum record_kind { NO_RECORD,
                   RECORD_INT32,
                   RECORD_LED,
                   RECORD_SKYVANE,
                   RECORD_VPN_ROUTE,
                   RECORD_BOA_DENY };

template <typename T> struct record_of {
    static constexpr record_kind kind = NO_RECORD;
};
template <> struct record_of<int32_t> {
    static constexpr record_kind kind = RECORD_INT32;
};
template <> struct record_of<struct led_ctrl_cfg> {
    static constexpr record_kind kind = RECORD_LED;
};
template <> struct record_of<struct skyvane_cfg> {
    static constexpr record_kind kind = RECORD_SKYVANE;
};
template <> struct record_of<struct vpn_route_cfg> {
    static constexpr record_kind kind = RECORD_VPN_ROUTE;
};
template <> struct record_of<struct boa_deny_cfg> {
    static constexpr record_kind kind = RECORD_BOA_DENY;
};

enum arg_kind { ARG_NONE,
                ARG_INT,
                ARG_RECORD };

struct argument {
    arg_kind kind;
    record_kind record;
    uint32_t bytes;
};

#define CLIENT_ARG_NONE        \
    {                          \
        ARG_NONE, NO_RECORD, 0 \
    }
#define CLIENT_ARG_INT        \
    {                         \
        ARG_INT, NO_RECORD, 0 \
    }
#define CLIENT_ARG_RECORD(type)                                                \
    {                                                                          \
        ARG_RECORD, record_of<type>::kind, static_cast<uint32_t>(sizeof(type)) \
    }

struct command {
    const char *name;
    uint32_t number;
    argument first; // the only argument a command carries
    const char *what;
};

// The daemon's command table, as `tavrin ipc` reads it.
const command COMMANDS[] = {
#define CLIENT_ROW(module, n, name, arg, what) {#name, name, CLIENT_ARG_##arg, what},
    ORVANE_COMMANDS(CLIENT_ROW)
#undef CLIENT_ROW
};
constexpr size_t COMMAND_COUNT = sizeof COMMANDS / sizeof COMMANDS[0];

const command *by_name(const char *name)
{
    for (size_t i = 0; i < COMMAND_COUNT; ++i)
        if (strcmp(COMMANDS[i].name, name) == 0)
            return &COMMANDS[i];
    return nullptr;
}

bool number(const char *text, unsigned long high, unsigned long *out)
{
    char *end = nullptr;
    if (!text[0] || text[0] == '-')
        return false;
    errno = 0;
    *out = strtoul(text, &end, 10);
    return *end == '\0' && errno == 0 && *out <= high;
}

bool signed_number(const char *text, long *out)
{
    char *end = nullptr;
    errno = 0;
    *out = strtol(text, &end, 10);
    return text[0] && *end == '\0' && errno == 0 && *out >= INT32_MIN && *out <= INT32_MAX;
}

// What is at the daemon's socket, for a request that got no answer.
const char *socket_state()
{
    struct stat st;
    if (lstat(ORVANE_IPC_PATH, &st) != 0)
        return errno == ENOENT ? "no server there (orvane does not run?)" : strerror(errno);
    if (!S_ISSOCK(st.st_mode))
        return "it is not a socket";
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, ORVANE_IPC_PATH, sizeof ORVANE_IPC_PATH);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool listens = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        close(fd);
    return listens ? "a server listens there but refused or dropped the request"
                   : "nothing listens there (a socket a stopped daemon left)";
}

// One request; a failure is said on stderr with what the socket shows.
int ask(uint32_t command_number, ipc_arg *first, const char *what)
{
    ipc_arg rest[2];
    memset(rest, 0, sizeof rest);
    for (ipc_arg &a : rest) {
        a.kind = IPC_KIND_INT;
        a.length = 4;
    }
    const int result = qv_ipc(ORVANE_IPC_PATH, command_number, 3, first, &rest[0], &rest[1]);
    if (result < 0 && what) {
        if (result == IPC_REFUSED)
            fprintf(stderr, "orvane-ipc: %s: result %d: the daemon refused the arguments\n", what, result);
        else
            fprintf(stderr, "orvane-ipc: %s: result %d: no answer at %s: %s\n", what, result, ORVANE_IPC_PATH,
                    socket_state());
    }
    return result;
}

// "  name               value (note)".
void field(const char *name, long long value, const char *note = nullptr)
{
    printf("  %-18s %lld%s%s%s\n", name, value, note ? " (" : "", note ? note : "", note ? ")" : "");
}

const char *const WEEKDAYS[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

void window(const char *name, const struct time_union &w)
{
    printf("  %-18s ", name);
    if (w.week_mask == 0 && w.start_hour == 0 && w.start_min == 0 && w.end_hour == 0 && w.end_min == 0) {
        printf("none\n");
        return;
    }
    for (int d = 0, first = 1; d < 7; ++d)
        if (w.week_mask & (1u << d)) {
            printf("%s%s", first ? "" : ",", WEEKDAYS[d]);
            first = 0;
        }
    printf(" %02u:%02u-%02u:%02u%s\n", w.start_hour, w.start_min, w.end_hour, w.end_min,
           w.flags & TIME_UNION_ENABLED ? "" : " (off)");
}

void decode(record_kind kind, const unsigned char *bytes)
{
    switch (kind) {
    case RECORD_INT32: {
        int32_t v;
        memcpy(&v, bytes, sizeof v);
        field("value", v);
        break;
    }
    case RECORD_LED: {
        struct led_ctrl_cfg r;
        memcpy(&r, bytes, sizeof r);
        field("enable", r.enable);
        field("leds_off", r.leds_off, r.leds_off ? "the module holds every LED dark" : nullptr);
        window("legacy_timer", r.legacy_timer);
        field("action", r.action);
        field("changed_at", r.changed_at, "uptime");
        field("close_wired", r.close_wired, r.close_wired ? "wired-port LEDs held dark" : nullptr);
        for (int i = 0; i < LED_TIMER_COUNT; ++i) {
            char name[16];
            snprintf(name, sizeof name, "timers[%d]", i);
            window(name, r.timers[i].window);
        }
        break;
    }
    case RECORD_SKYVANE: {
        struct skyvane_cfg r;
        memcpy(&r, bytes, sizeof r);
        field("enable", r.enable);
        field("pid", r.pid, r.pid ? nullptr : "no child");
        printf("  %-18s \"", "quid");
        for (size_t i = 0; i < sizeof r.quid && r.quid[i]; ++i) {
            const unsigned char c = static_cast<unsigned char>(r.quid[i]);
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
                printf("%c", c);
            else
                printf("\\x%02x", c);
        }
        printf("\"\n");
        field("start_time", r.start_time, "uptime");
        break;
    }
    case RECORD_VPN_ROUTE: {
        struct vpn_route_cfg r;
        memcpy(&r, bytes, sizeof r);
        field("pptp_route_enable", r.pptp_route_enable);
        field("l2tp_route_enable", r.l2tp_route_enable);
        break;
    }
    case RECORD_BOA_DENY: {
        struct boa_deny_cfg r;
        memcpy(&r, bytes, sizeof r);
        field("enable", r.enable);
        field("ugrp_id", r.ugrp_id, r.ugrp_id == BOA_DENY_NO_GROUP ? "no group" : nullptr);
        const unsigned char *ip = reinterpret_cast<const unsigned char *>(&r.ip);
        if (r.ip)
            printf("  %-18s %u.%u.%u.%u\n", "ip", ip[0], ip[1], ip[2], ip[3]);
        else
            printf("  %-18s none\n", "ip");
        break;
    }
    case NO_RECORD:
        break;
    }
}

// Room for the largest record of the table.
unsigned char record_buffer[IPC_MAX_BUFFER];

int named(const command &c, const char *value)
{
    ipc_arg first;
    memset(&first, 0, sizeof first);
    first.kind = IPC_KIND_INT;
    first.length = 4;
    if (c.first.kind == ARG_INT) {
        long v = 0;
        if (!value || !signed_number(value, &v)) {
            fprintf(stderr, "orvane-ipc: %s takes one number (%s)\n", c.name, c.what);
            return 2;
        }
        first.value = static_cast<ipc_word>(static_cast<uint32_t>(v));
    } else if (value) {
        fprintf(stderr, "orvane-ipc: %s takes no value%s\n", c.name,
                c.first.kind == ARG_RECORD ? " here: a record is read and decoded" : "");
        return 2;
    }
    if (c.first.kind == ARG_RECORD) {
        memset(record_buffer, 0, c.first.bytes);
        first.kind = IPC_KIND_BUFFER;
        first.length = c.first.bytes;
        first.value = static_cast<ipc_word>(reinterpret_cast<uintptr_t>(record_buffer));
    }
    const int result = ask(c.number, &first, c.name);
    if (result != 0)
        return 1;
    printf("result 0\n");
    if (c.first.kind == ARG_RECORD)
        decode(c.first.record, record_buffer);
    return 0;
}

int list()
{
    for (size_t i = 0; i < COMMAND_COUNT; ++i)
        printf("%5u  %-20s %s\n", COMMANDS[i].number, COMMANDS[i].name, COMMANDS[i].what);
    return 0;
}

// Every module's record, one after another; 1 when any did not come.
int status()
{
    struct view {
        const char *heading;
        uint32_t command;
        record_kind kind;
        uint32_t bytes;
    };
    const view views[] = {
        {"LED schedule", LED_CMD_GET, RECORD_LED, sizeof(struct led_ctrl_cfg)},
        {"wired-port LEDs", LED_CMD_WIRED_GET, RECORD_INT32, sizeof(int32_t)},
        {"broadcaster", SKYVANE_CMD_GET, RECORD_SKYVANE, sizeof(struct skyvane_cfg)},
        {"VPN route switches", VPN_ROUTE_CMD_GET, RECORD_VPN_ROUTE, sizeof(struct vpn_route_cfg)},
        {"deny list", BOA_DENY_CMD_GET, RECORD_BOA_DENY, sizeof(struct boa_deny_cfg)},
    };
    int failed = 0;
    for (const view &v : views) {
        ipc_arg first;
        memset(&first, 0, sizeof first);
        memset(record_buffer, 0, v.bytes);
        first.kind = IPC_KIND_BUFFER;
        first.length = v.bytes;
        first.value = static_cast<ipc_word>(reinterpret_cast<uintptr_t>(record_buffer));
        const int result = ask(v.command, &first, v.heading);
        if (result != 0) {
            if (result < 0 && result != IPC_REFUSED)
                return 1; // no daemon: the others fail alike
            failed = 1;
            continue;
        }
        printf("%s\n", v.heading);
        decode(v.kind, record_buffer);
    }
    return failed;
}

// The bytes of HEX (two digits each) into `out`; their count, or -1 when
// the text is not whole bytes of hex digits or more than `room` of them.
long hex_bytes(const char *text, unsigned char *out, size_t room)
{
    const size_t length = strlen(text);
    if (length == 0 || length % 2 || length / 2 > room)
        return -1;
    for (size_t i = 0; i < length; i += 2) {
        const int high = hex_digit(text[i]), low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0)
            return -1;
        out[i / 2] = static_cast<unsigned char>(high << 4 | low);
    }
    return static_cast<long>(length / 2);
}

int usage(const char *program)
{
    fprintf(stderr,
            "usage: %s [--data HEX] COMMAND [BYTES] | NAME [N] | list | status\n"
            "  COMMAND a number, BYTES a buffer of 1 to %u bytes (zero, or HEX's first); NAME a command of `%s list`\n",
            program, static_cast<unsigned>(IPC_MAX_BUFFER), program);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long command_number = 0, bytes = 0;
    const char *const program = argv[0];
    long data = 0;
    if (argc >= 3 && strcmp(argv[1], "--data") == 0) {
        data = hex_bytes(argv[2], record_buffer, sizeof record_buffer);
        if (data < 0)
            return usage(program);
        argc -= 2;
        argv += 2;
        if (argc < 2 || !number(argv[1], 0xffffffffUL, &command_number))
            return usage(program);
    }
    if (argc < 2 || argc > 3)
        return usage(program);
    if (argc == 2 && strcmp(argv[1], "list") == 0)
        return list();
    if (argc == 2 && strcmp(argv[1], "status") == 0)
        return status();
    if (const command *c = by_name(argv[1]))
        return named(*c, argc == 3 ? argv[2] : nullptr);
    if (!number(argv[1], 0xffffffffUL, &command_number)) {
        fprintf(stderr, "orvane-ipc: '%s' is neither a number nor a command of `%s list`\n", argv[1], program);
        return 2;
    }
    if (argc == 3 && (!number(argv[2], IPC_MAX_BUFFER, &bytes) || bytes == 0 || bytes < static_cast<unsigned long>(data)))
        return usage(program);
    if (argc == 2)
        bytes = static_cast<unsigned long>(data);
    ipc_arg first;
    memset(&first, 0, sizeof first);
    first.kind = IPC_KIND_INT;
    first.length = 4;
    if (bytes) {
        first.kind = IPC_KIND_BUFFER;
        first.length = static_cast<uint32_t>(bytes);
        first.value = static_cast<ipc_word>(reinterpret_cast<uintptr_t>(record_buffer));
    }
    const int result = ask(static_cast<uint32_t>(command_number), &first, nullptr);
    printf("result %d\n", result);
    if (result < 0 && result != IPC_REFUSED)
        fprintf(stderr, "orvane-ipc: no answer at %s: %s\n", ORVANE_IPC_PATH, socket_state());
    if (bytes && result == 0) {
        printf("bytes %lu ", bytes);
        for (unsigned long i = 0; i < bytes; ++i)
            printf("%02x", record_buffer[i]);
        printf("\n");
    }
    return result == 0 ? 0 : 1;
}
