// tavrin ipc: sends one typed IPC request and prints the result and the
// buffers that came back.
#include <cstdio>
#include <cstring>
#include <vector>

#include "command.h"
#include "orvane/orvane_ipc.h"
#include "tavrin_ipc.h"

namespace {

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

int run(const tool::Args &args)
{
    std::string path = ORVANE_IPC_PATH;
    size_t i = 0;
    if (args.size() >= 2 && args[0] == "--path") {
        path = args[1];
        i = 2;
    }
    long long command = 0;
    if (i >= args.size() || !tool::parse_number(args[i], &command) || args.size() - i - 1 > 3) {
        std::fprintf(stderr, "tavrin ipc: bad arguments\n");
        return 2;
    }
    ipc_arg arg[3] = {{4, 4, 0}, {4, 4, 0}, {4, 4, 0}};
    std::vector<unsigned char> buffers[3];
    for (size_t k = 0; k + i + 1 < args.size(); ++k)
        if (!parse_arg(args[i + 1 + k], &arg[k], &buffers[k])) {
            std::fprintf(stderr, "tavrin ipc: bad argument '%s'\n", args[i + 1 + k].c_str());
            return 2;
        }
    int result = qv_ipc(path.c_str(), static_cast<uint32_t>(command), 3, &arg[0], &arg[1], &arg[2]);
    std::printf("result %d\n", result);
    for (int k = 0; k < 3; ++k) {
        if (arg[k].kind != IPC_KIND_BUFFER)
            continue;
        std::printf("arg%d", k + 1);
        for (unsigned char b : buffers[k])
            std::printf(" %02x", b);
        std::printf("\n");
    }
    return result == 0 ? 0 : 1;
}

const bool registered = tool::add({"ipc",
    "  ipc [--path SOCKET] COMMAND [ARG [ARG [ARG]]]   ARG: N | buf:SIZE | hex:BYTES\n", run});

} // namespace
