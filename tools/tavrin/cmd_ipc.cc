// tavrin ipc: sends one typed IPC request and prints the result and the
// buffers that came back: a record of the daemon's command table field by
// field, any other buffer in hex (all of them with --hex); `tavrin ipc
// list` shows the daemon's commands.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "daemon_records.h"
#include "orvane/orvane_commands.h"
#include "orvane/orvane_ipc.h"
#include "param_held.h"
#include "tavrin_ipc.h"

namespace {

// Prints the record at `bytes` (at least its size) field by field.
using decoder_fn = void (*)(const unsigned char *bytes);

// The decoder of each RECORD(type) of the command table: a record type
// without a print_record of its own (daemon_records.h) does not compile.
template <typename record_type>
void decode_as(const unsigned char *bytes)
{
    record_type r;
    std::memcpy(&r, bytes, sizeof r);
    tool::print_record(r, "  ");
}

// What one argument of a command carries, as `tavrin ipc list` says it.
struct argument {
    bool carries; // NONE carries nothing
    uint32_t kind;
    uint32_t bytes;     // of a record; 0 for kind 4
    decoder_fn decode;  // of a record
    const char *record; // its type, as the table names it
};
// clang-format off
#define ARG_NONE {false, IPC_KIND_INT, 0, nullptr, nullptr}
#define ARG_INT {true, IPC_KIND_INT, 0, nullptr, nullptr}
#define ARG_RECORD(type) {true, IPC_KIND_BUFFER, sizeof(type), &decode_as<type>, #type}
// clang-format on

struct daemon_command {
    const char *name;
    uint32_t number;
    uint32_t module;
    argument args[3];
    const char *what; // what it does or what its argument holds
};

const daemon_command daemon_commands[] = {
#define COMMAND_ROW(module, n, name, arg, what) \
    {#name, name, ORVANE_MODULE_##module, {ARG_##arg, ARG_NONE, ARG_NONE}, what},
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

// A command given by its name in the daemon's header.
bool parse_command(const std::string &text, long long *command)
{
    for (const daemon_command &c : daemon_commands)
        if (text == c.name) {
            *command = c.number;
            return true;
        }
    return false;
}

// An argument is "N" (kind 4, a 32-bit word), "buf:SIZE" (a zeroed kind-5
// buffer) or "hex:BYTES" (a kind-5 buffer with these bytes). False with
// *problem set when it is none of them.
bool parse_arg(const std::string &name, const std::string &text, ipc_arg *arg, std::vector<unsigned char> *buffer,
               std::string *problem)
{
    long long n = 0;
    if (text.rfind("buf:", 0) == 0) {
        if (!tool::parse_in_range(name + " buf:SIZE", text.substr(4), {0, IPC_MAX_BUFFER}, &n, problem))
            return false;
        buffer->assign(static_cast<size_t>(n), 0);
    } else if (text.rfind("hex:", 0) == 0) {
        const std::string hex = text.substr(4);
        if (hex.size() % 2 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            *problem = name + ": '" + text + "' does not hold pairs of hexadecimal digits after hex:";
            return false;
        }
        if (hex.size() / 2 > IPC_MAX_BUFFER) {
            *problem = name + ": " + std::to_string(hex.size() / 2) + " bytes are more than a buffer holds (" +
                       std::to_string(IPC_MAX_BUFFER) + ")";
            return false;
        }
        for (size_t i = 0; i < hex.size(); i += 2)
            buffer->push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    } else {
        if (!tool::parse_number(text, &n)) {
            *problem = name + ": '" + text + "' is none of N, buf:SIZE (at most " + std::to_string(IPC_MAX_BUFFER) +
                       ") and hex:BYTES";
            return false;
        }
        if (!tool::parse_in_range(name, text, tool::WORD32_RANGE, &n, problem))
            return false;
        *arg = ipc_arg{IPC_KIND_INT, 4, static_cast<ipc_word>(static_cast<uint32_t>(n))};
        return true;
    }
    *arg = ipc_arg{IPC_KIND_BUFFER, static_cast<uint32_t>(buffer->size()),
                   static_cast<ipc_word>(reinterpret_cast<uintptr_t>(buffer->data()))};
    return true;
}

const daemon_command *command_of(long long number)
{
    for (const daemon_command &c : daemon_commands)
        if (c.number == number)
            return &c;
    return nullptr;
}

// The record type's name without "struct ".
std::string record_name(const char *type)
{
    const std::string t = type;
    return t.rfind("struct ", 0) == 0 ? t.substr(7) : t;
}

void print_hex(int k, const std::vector<unsigned char> &bytes)
{
    std::printf("arg%d", k + 1);
    for (unsigned char b : bytes)
        std::printf(" %02x", b);
    std::printf("\n");
}

// A buffer of a reply: decoded when the daemon's command table says which
// record the argument carries and the buffer holds it whole, else in hex.
void print_buffer(int k, const std::vector<unsigned char> &bytes, const daemon_command *c, bool hex)
{
    const argument *a = c ? &c->args[k] : nullptr;
    if (hex || !a || !a->decode || bytes.size() < a->bytes) {
        print_hex(k, bytes);
        return;
    }
    std::printf("arg%d %s (%u bytes%s%s):\n", k + 1, record_name(a->record).c_str(), a->bytes, *c->what ? "; " : "",
                c->what);
    a->decode(bytes.data());
    if (bytes.size() > a->bytes)
        std::printf("  (%zu bytes past the record not shown; --hex shows them)\n", bytes.size() - a->bytes);
}

// What stands at a name where the daemon keeps a parameter file aside.
struct aside_look {
    bool present = false;
    ino_t inode = 0;
    timespec changed{};
};

aside_look look_aside(const char *path)
{
    struct stat st {};
    aside_look look;
    if (lstat(path, &st) == 0) {
        look.present = true;
        look.inode = st.st_ino;
        look.changed = st.st_ctim;
    }
    return look;
}

bool moved_there(const aside_look &before, const aside_look &after)
{
    return after.present && (!before.present || after.inode != before.inode ||
                             after.changed.tv_sec != before.changed.tv_sec ||
                             after.changed.tv_nsec != before.changed.tv_nsec);
}

const char *const ASIDE_PATHS[] = {ORVANE_CONFIG_BAD_PATH, ORVANE_CONFIG_BAD_SECOND_PATH};

// A load answers 0 whatever it read: a file it could not take is kept
// aside and every setting goes to its defaults, which the tool tells from
// what the daemon left at the names it keeps files under.
int load_outcome(const aside_look (&before)[2])
{
    for (int k = 0; k < 2; ++k)
        if (moved_there(before[k], look_aside(ASIDE_PATHS[k]))) {
            std::fprintf(stderr,
                         "tavrin ipc: result 0, but the parameter file did not load: the daemon kept it as %s "
                         "and every setting went to its defaults (its console line says why)\n",
                         ASIDE_PATHS[k]);
            return 1;
        }
    if (tool::daemon_file_held()) {
        std::fprintf(stderr, "tavrin ipc: result 0, but the parameter file did not load: every setting went to its "
                             "defaults (its console line says why)\n");
        tool::say_settings_not_saved("tavrin ipc");
        return 1;
    }
    return 0;
}

int run(const tool::arg_list &all)
{
    if (all.size() == 1 && all[0] == "list")
        return list();
    tool::arg_list args;
    bool hex = false;
    for (const std::string &a : all) {
        if (a == "--hex")
            hex = true;
        else
            args.push_back(a);
    }
    std::string path = ORVANE_IPC_PATH;
    size_t i = 0;
    if (!args.empty() && args[0] == "--path") {
        if (args.size() < 2)
            return tool::usage_error("ipc", "--path needs a socket path");
        path = args[1];
        i = 2;
    }
    long long command = 0;
    std::string problem;
    if (i >= args.size())
        return tool::usage_error("ipc", "a command number or name is needed (tavrin ipc list shows them)");
    if (tool::parse_number(args[i], &command)) {
        if (!tool::parse_in_range("COMMAND", args[i], tool::UINT32_RANGE, &command, &problem))
            return tool::usage_error("ipc", problem);
    } else if (!parse_command(args[i], &command)) {
        return tool::usage_error("ipc", "'" + args[i] + "' is neither a number nor a command of the daemon "
                                                        "(tavrin ipc list shows them)");
    }
    if (args.size() - i - 1 > 3)
        return tool::usage_error("ipc", "at most three arguments");
    ipc_arg arg[3] = {{4, 4, 0}, {4, 4, 0}, {4, 4, 0}};
    std::vector<unsigned char> buffers[3];
    for (size_t k = 0; k + i + 1 < args.size(); ++k)
        if (!parse_arg("argument " + std::to_string(k + 1), args[i + 1 + k], &arg[k], &buffers[k], &problem))
            return tool::usage_error("ipc", problem);
    const bool daemon = path == ORVANE_IPC_PATH;
    const bool load = daemon && command == ORVANE_REQ_LOAD;
    const aside_look before[2] = {look_aside(ASIDE_PATHS[0]), look_aside(ASIDE_PATHS[1])};
    int result = qv_ipc(path.c_str(), static_cast<uint32_t>(command), 3, &arg[0], &arg[1], &arg[2]);
    // The daemon answers 0 or a failure; a simulated service may answer a
    // positive number (a count, a band query's answer) with its buffers.
    if (result < 0 || (daemon && result != 0)) {
        // A failed call leaves the buffers as they were: nothing to show.
        if (!tool::peer_listens(path.c_str()))
            std::printf("result %d: no answer: %s\n", result, tool::peer_state(path.c_str()).c_str());
        else if (daemon)
            std::printf("result %d: the server at %s answered with a failure (the daemon answers %d to "
                        "arguments that do not match the command's rule, -1 to a type or record it "
                        "refuses)\n",
                        result, path.c_str(), IPC_REFUSED);
        else
            std::printf("result %d: the server at %s answered with a failure\n", result, path.c_str());
        return 1;
    }
    if (load && load_outcome(before) != 0)
        return 1;
    std::printf("result %d\n", result);
    // Only the daemon's replies are decoded: another server's commands may
    // reuse the daemon's numbers.
    const daemon_command *c = daemon ? command_of(command) : nullptr;
    for (int k = 0; k < 3; ++k)
        if (arg[k].kind == IPC_KIND_BUFFER)
            print_buffer(k, buffers[k], c, hex);
    return 0;
}

const bool registered = tool::add({"ipc",
                                   "  ipc [--path SOCKET] [--hex] COMMAND [ARG [ARG [ARG]]]   ARG: N | buf:SIZE | hex:BYTES\n"
                                   "  ipc list                 the daemon's commands and what their arguments carry\n",
                                   run,
                                   "Sends one typed IPC request (to the daemon unless --path names another server) and\n"
                                   "prints its result and, when it succeeded, the buffers as they came back: a record\n"
                                   "of the daemon's command (tavrin ipc list) field by field, any other buffer in hex\n"
                                   "(every buffer with --hex).\n"
                                   "COMMAND is a number or a name from the daemon's interface, e.g. LED_CMD_GET.\n"
                                   "N is an integer argument (kind 4), buf:SIZE a zeroed buffer of SIZE bytes and\n"
                                   "hex:BYTES a buffer holding those bytes (kind 5).\n"});

} // namespace
