// tavrin ipc: sends one typed IPC request and prints the result and the
// buffers that came back; `tavrin ipc list` shows the daemon's commands.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "orvane/boa_deny_cfg.h"
#include "orvane/led_ctrl_cfg.h"
#include "orvane/orvane_commands.h"
#include "orvane/orvane_ipc.h"
#include "orvane/skyvane_cfg.h"
#include "orvane/vpn_route_cfg.h"
#include "tavrin_ipc.h"

namespace {

// What one argument of a command carries, as `tavrin ipc list` says it.
struct argument {
    bool carries; // NONE carries nothing
    uint32_t kind;
    uint32_t bytes; // of a record; 0 for kind 4
};
// clang-format off
#define ARG_NONE {false, IPC_KIND_INT, 0}
#define ARG_INT {true, IPC_KIND_INT, 0}
#define ARG_RECORD(type) {true, IPC_KIND_BUFFER, sizeof(type)}
// clang-format on

struct daemon_command {
    const char *name;
    uint32_t number;
    uint32_t module;
    argument args[3];
    const char *what; // what it does or what its argument holds
};

const daemon_command daemon_commands[] = {
#define COMMAND_ROW(module, n, name, arg1, arg2, arg3, what) \
    {#name, name, ORVANE_MODULE_##module, {ARG_##arg1, ARG_##arg2, ARG_##arg3}, what},
    ORVANE_COMMANDS(COMMAND_ROW)
#undef COMMAND_ROW
};

const char *heading(uint32_t module)
{
#define MODULE_HEADING(name, id, heading) \
    if (module == (id))                   \
        return heading;
    ORVANE_MODULES(MODULE_HEADING)
#undef MODULE_HEADING
    return "";
}

// "arg 1: kind 5, 324 bytes: the whole record"; a command whose arguments
// carry nothing is described by `what` alone.
std::string described(const daemon_command &c)
{
    std::string text;
    for (int k = 0; k < 3; ++k) {
        const argument &a = c.args[k];
        if (!a.carries)
            continue;
        text += (text.empty() ? "arg " : "; arg ") + std::to_string(k + 1) + ": kind " + std::to_string(a.kind);
        if (a.kind == IPC_KIND_BUFFER)
            text += ", " + std::to_string(a.bytes) + " bytes";
    }
    if (!text.empty() && *c.what)
        text += ": ";
    return text + c.what;
}

int list()
{
    for (const daemon_command &c : daemon_commands) {
        if (&c == daemon_commands || c.module != (&c - 1)->module)
            std::printf("%s%s\n", &c == daemon_commands ? "" : "\n", heading(c.module));
        const std::string arguments = described(c);
        if (!arguments.empty())
            std::printf("  %5u 0x%04x %-20s %s\n", c.number, c.number, c.name, arguments.c_str());
        else
            std::printf("  %5u 0x%04x %s\n", c.number, c.number, c.name);
    }
    return 0;
}

// A command given by number or by its name in the daemon's header.
bool parse_command(const std::string &text, long long *command)
{
    if (tool::parse_number(text, command))
        return *command >= 0 && *command <= 0xffffffffLL;
    for (const daemon_command &c : daemon_commands)
        if (text == c.name) {
            *command = c.number;
            return true;
        }
    return false;
}

// An argument is "N" (kind 4), "buf:SIZE" (a zeroed kind-5 buffer) or
// "hex:BYTES" (a kind-5 buffer with these bytes).
bool parse_arg(const std::string &text, ipc_arg *arg, std::vector<unsigned char> *buffer)
{
    long long n = 0;
    if (text.rfind("buf:", 0) == 0) {
        if (!tool::parse_number(text.substr(4), &n) || n < 0 || n > IPC_MAX_BUFFER)
            return false;
        buffer->assign(static_cast<size_t>(n), 0);
    } else if (text.rfind("hex:", 0) == 0) {
        const std::string hex = text.substr(4);
        if (hex.size() % 2)
            return false;
        for (size_t i = 0; i < hex.size(); i += 2) {
            unsigned int byte = 0;
            if (std::sscanf(hex.c_str() + i, "%2x", &byte) != 1)
                return false;
            buffer->push_back(static_cast<unsigned char>(byte));
        }
    } else {
        if (!tool::parse_number(text, &n))
            return false;
        *arg = ipc_arg{IPC_KIND_INT, 4, static_cast<ipc_word>(static_cast<uint32_t>(n))};
        return true;
    }
    *arg = ipc_arg{IPC_KIND_BUFFER, static_cast<uint32_t>(buffer->size()),
                   static_cast<ipc_word>(reinterpret_cast<uintptr_t>(buffer->data()))};
    return true;
}

int run(const tool::arg_list &args)
{
    if (args.size() == 1 && args[0] == "list")
        return list();
    std::string path = ORVANE_IPC_PATH;
    size_t i = 0;
    if (!args.empty() && args[0] == "--path") {
        if (args.size() < 2)
            return tool::usage_error("ipc", "--path needs a socket path");
        path = args[1];
        i = 2;
    }
    long long command = 0;
    if (i >= args.size())
        return tool::usage_error("ipc", "a command number or name is needed (tavrin ipc list shows them)");
    if (!parse_command(args[i], &command))
        return tool::usage_error("ipc", "'" + args[i] + "' is neither a number nor a command of the daemon "
                                                        "(tavrin ipc list shows them)");
    if (args.size() - i - 1 > 3)
        return tool::usage_error("ipc", "at most three arguments");
    ipc_arg arg[3] = {{4, 4, 0}, {4, 4, 0}, {4, 4, 0}};
    std::vector<unsigned char> buffers[3];
    for (size_t k = 0; k + i + 1 < args.size(); ++k)
        if (!parse_arg(args[i + 1 + k], &arg[k], &buffers[k]))
            return tool::usage_error("ipc", "bad argument '" + args[i + 1 + k] +
                                                "': want N, buf:SIZE (at most " + std::to_string(IPC_MAX_BUFFER) +
                                                ") or hex:BYTES");
    int result = qv_ipc(path.c_str(), static_cast<uint32_t>(command), 3, &arg[0], &arg[1], &arg[2]);
    if (result != 0) {
        // A failed call leaves the buffers as they were: nothing to show.
        if (!tool::peer_listens(path.c_str()))
            std::printf("result %d: no answer: %s\n", result, tool::peer_state(path.c_str()).c_str());
        else
            std::printf("result %d: the server at %s answered with a failure (the daemon answers %d to "
                        "arguments that do not match the command's rule, -1 to a type or record it "
                        "refuses)\n",
                        result, path.c_str(), IPC_REFUSED);
        return 1;
    }
    std::printf("result 0\n");
    for (int k = 0; k < 3; ++k) {
        if (arg[k].kind != IPC_KIND_BUFFER)
            continue;
        std::printf("arg%d", k + 1);
        for (unsigned char b : buffers[k])
            std::printf(" %02x", b);
        std::printf("\n");
    }
    return 0;
}

const bool registered = tool::add({"ipc",
                                   "  ipc [--path SOCKET] COMMAND [ARG [ARG [ARG]]]   ARG: N | buf:SIZE | hex:BYTES\n"
                                   "  ipc list                 the daemon's commands and what their arguments carry\n",
                                   run,
                                   "Sends one typed IPC request (to the daemon unless --path names another server) and\n"
                                   "prints its result and, when it succeeded, the buffers as they came back, in hex.\n"
                                   "COMMAND is a number or a name from the daemon's interface, e.g. LED_CMD_GET.\n"
                                   "N is an integer argument (kind 4), buf:SIZE a zeroed buffer of SIZE bytes and\n"
                                   "hex:BYTES a buffer holding those bytes (kind 5).\n"});

} // namespace
