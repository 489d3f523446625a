/* The reference of the start benchmark: as small as a listening server can
 * be in C. Listens at its one argument and answers each request's 64-byte
 * head with 16 bytes until it is ended. */
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    struct sockaddr_un addr;
    unsigned char buffer[64];
    int fd;
    if (argc != 2 || strlen(argv[1]) >= sizeof addr.sun_path)
        return 2;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, argv[1]);
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || bind(fd, (struct sockaddr *)&addr, sizeof addr) != 0 || listen(fd, 64) != 0)
        return 1;
    memset(buffer, 0, sizeof buffer);
    for (;;) {
        int c = accept(fd, 0, 0);
        if (c < 0)
            continue;
        if (recv(c, buffer, sizeof buffer, MSG_WAITALL) == (ssize_t)sizeof buffer)
            (void)send(c, buffer, 16, MSG_NOSIGNAL);
        close(c);
    }
}
