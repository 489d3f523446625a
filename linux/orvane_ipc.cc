// orvane-ipc: one request to the daemon at its socket, through the
// platform's qv_ipc, from a shell. Written like the deliverables: C headers
// only, nothing of the C++ runtime.
//
//   orvane-ipc [--data HEX] COMMAND [BYTES]
//
// COMMAND is the command number (9: a tick; 257: the LED record); with
// BYTES the first argument is a buffer of that many zero bytes (kind 5),
// which the daemon fills. --data HEX starts the buffer with those bytes (a
// record to send, e.g. the deny list's set, 1024); BYTES is then at least
// their count, and their count when left out. Prints "result R" and, for
// a buffer, "bytes N" and its bytes in hex on one line. Exit status 0 when
// the daemon answered 0, 1 when it answered another result or did not
// answer, 2 for a wrong command line.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvane/orvane_ipc.h"
#include "tavrin_ipc.h"

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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
    const char *const program = argv[0];
    long data = 0;
    if (argc >= 3 && strcmp(argv[1], "--data") == 0) {
        data = hex_bytes(argv[2], buffer, sizeof buffer);
        argc -= 2;
        argv += 2;
    }
    if (data < 0 || (argc != 2 && argc != 3) || !number(argv[1], 0xffffffffUL, &command) ||
        (argc == 3 && (!number(argv[2], IPC_MAX_BUFFER, &bytes) || bytes == 0 || bytes < static_cast<unsigned long>(data)))) {
        fprintf(stderr, "usage: %s [--data HEX] COMMAND [BYTES] (a buffer of 1 to %u bytes, at least HEX's)\n", program,
                static_cast<unsigned>(IPC_MAX_BUFFER));
        return 2;
    }
    if (argc == 2)
        bytes = static_cast<unsigned long>(data);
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
