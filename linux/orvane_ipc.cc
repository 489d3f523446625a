// orvane-ipc: one request to the daemon at its socket, through the
// platform's qv_ipc, from a shell. Written like the deliverables: C headers
// only, nothing of the C++ runtime.
//
//   orvane-ipc COMMAND [BYTES]
//
// COMMAND is the command number (9: a tick; 257: the LED record); with
// BYTES the first argument is a buffer of that many zero bytes (kind 5),
// which the daemon fills. Prints "result R" and, for a buffer, "bytes N"
// and its bytes in hex on one line. Exit status 0 when the daemon answered
// 0, 1 when it answered another result or did not answer, 2 for a wrong
// command line.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvane/orvane_ipc.h"
#include "tavrin_ipc.h"

namespace {

bool number(const char *text, unsigned long high, unsigned long *out)
{
    char *end = nullptr;
    if (!text[0] || text[0] == '-')
        return false;
    *out = strtoul(text, &end, 10);
    return *end == '\0' && *out <= high;
}

} // namespace

int main(int argc, char **argv)
{
    static unsigned char buffer[IPC_MAX_BUFFER];
    unsigned long command = 0, bytes = 0;
    if ((argc != 2 && argc != 3) || !number(argv[1], 0xffffffffUL, &command) ||
        (argc == 3 && (!number(argv[2], IPC_MAX_BUFFER, &bytes) || bytes == 0))) {
        fprintf(stderr, "usage: %s COMMAND [BYTES] (a buffer of 1 to %u bytes)\n", argv[0], static_cast<unsigned>(IPC_MAX_BUFFER));
        return 2;
    }
    ipc_arg args[3];
    memset(args, 0, sizeof args);
    for (int i = 0; i < 3; ++i) {
        args[i].kind = IPC_KIND_INT;
        args[i].length = 4;
    }
    if (bytes) {
        args[0].kind = IPC_KIND_BUFFER;
        args[0].length = static_cast<uint32_t>(bytes);
        args[0].value = static_cast<ipc_word>(reinterpret_cast<uintptr_t>(buffer));
    }
    const int result = qv_ipc(ORVANE_IPC_PATH, static_cast<uint32_t>(command), 3, &args[0], &args[1], &args[2]);
    printf("result %d\n", result);
    if (bytes && result == 0) {
        printf("bytes %lu ", bytes);
        for (unsigned long i = 0; i < bytes; ++i)
            printf("%02x", buffer[i]);
        printf("\n");
    }
    return result == 0 ? 0 : 1;
}
