// Wi-Fi change notifications: an event socket of group 6 that the host owns
// from create_nlk_grp_socket to del_nlk_grp_socket and waits on itself.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "assist.h"
#include "results.h"
#include "tavrin_event.h"

namespace {

constexpr uint32_t MESSAGE_SIZE = 1024;

uint32_t word_at(const uint8_t *message, uint32_t offset)
{
    uint32_t word = 0;
    memcpy(&word, message + offset, sizeof word);
    return word;
}

} // namespace

extern "C" ASS_API int create_nlk_grp_socket(void)
{
    nlk_handle handle;
    memset(&handle, 0, sizeof handle);
    using create_nlk_grp_socket_result::NO_SOCKET;
    if (__nlk_msg_init(&handle, NLK_GROUP_BIT(NLK_GROUP_WIFI), 0, 0) != 0 || handle.fd < 0)
        return NO_SOCKET;
    int fd = handle.fd;
    if (fd == 0) {
        // del_nlk_grp_socket leaves descriptor 0 alone, so a socket there
        // could never be closed: it moves up (closed standard input is how
        // it lands there).
        fd = fcntl(0, F_DUPFD_CLOEXEC, 3);
        close(0);
        return fd > 0 ? fd : NO_SOCKET;
    }
    // A program the host starts must not inherit the socket.
    const int flags = fcntl(fd, F_GETFD);
    if (flags < 0 || fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0) {
        close(fd);
        return NO_SOCKET;
    }
    return fd;
}

extern "C" ASS_API int wifi_change_msg_recv(int fd, wifi_change_info *out)
{
    using wifi_change_msg_recv_result::NOT_RECEIVED;
    if (fd < 0)
        return NOT_RECEIVED;
    uint8_t message[MESSAGE_SIZE];
    memset(message, 0, sizeof message);
    nlk_handle handle; // only the descriptor: the host kept nothing else
    memset(&handle, 0, sizeof handle);
    handle.fd = fd;
    if (nlk_msg_recv(&handle, message, sizeof message) < 0)
        return NOT_RECEIVED;
    if (word_at(message, NLK_GROUP_OFFSET) != NLK_GROUP_WIFI)
        return 0;
    const uint32_t code = word_at(message, WIFI_EVENT_CODE_OFFSET);
    int band = 0;
    if (code == WIFI_EVENT_BAND0)
        band = 0;
    else if (code == WIFI_EVENT_BAND1)
        band = 1;
    else
        return 0;
    if (out) {
        out->band = band;
        out->value = static_cast<int32_t>(word_at(message, WIFI_EVENT_PAYLOAD_OFFSET));
    }
    return 1;
}

extern "C" ASS_API int del_nlk_grp_socket(int fd)
{
    if (fd > 0)
        close(fd);
    return 0;
}
