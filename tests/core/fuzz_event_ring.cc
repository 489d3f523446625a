// A subscriber's queue as another process of the user could leave it: the
// input is written over the ring file's head (its first 40 bytes) and its
// data area (the rest, at the data's start and again at the tail the head
// names), then the subscriber reads, a poster posts and the subscriber
// reads again. Nothing may fault, spin or block, and every read answers a
// message of at most its buffer, NLK_MSG_LOST or nothing.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tavrin_event.h"
#include "tavrin_host.h"

namespace {

constexpr size_t HEAD_BYTES = 4096; // the head's page; the data follows
constexpr uint32_t GROUP = 21;

nlk_handle g_reader{};
unsigned char *g_ring = nullptr;
size_t g_ring_size = 0;
int g_stray = -1;
sockaddr_un g_reader_address{};

void set_up()
{
    if (__nlk_msg_init(&g_reader, NLK_GROUP_BIT(GROUP), 0, 0) != 0)
        std::abort();
    char path[128];
    std::snprintf(path, sizeof path, "/tmp/.tavrin/nlk/ring.%08x.%u", g_reader.group_mask, g_reader.seq);
    const int fd = open(path, O_RDWR);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0)
        std::abort();
    g_ring_size = static_cast<size_t>(st.st_size);
    void *p = mmap(nullptr, g_ring_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
        std::abort();
    g_ring = static_cast<unsigned char *>(p);
    g_reader_address.sun_family = AF_UNIX;
    std::snprintf(g_reader_address.sun_path, sizeof g_reader_address.sun_path, "/tmp/.tavrin/nlk/sub.%08x.%u",
                  g_reader.group_mask, g_reader.seq);
    g_stray = socket(AF_UNIX, SOCK_DGRAM, 0);
}

// Reads while the socket says so, as the daemon's loop does; a read
// answers at once whatever the ring holds.
void read_all()
{
    sendto(g_stray, "", 0, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&g_reader_address), sizeof g_reader_address);
    static uint8_t message[64];
    for (int i = 0; i < 64; ++i) {
        pollfd p{g_reader.fd, POLLIN, 0};
        if (poll(&p, 1, 0) != 1)
            return;
        const int n = nlk_msg_recv(&g_reader, message, sizeof message);
        if (n > static_cast<int>(sizeof message) || n < NLK_MSG_LOST)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_ring)
        set_up();
    if (size == 0)
        return 0;
    const size_t capacity = g_ring_size - HEAD_BYTES;
    const size_t head = size < 40 ? size : 40;
    std::memcpy(g_ring, data, head);
    const size_t rest = size - head;
    const size_t room = rest < capacity ? rest : capacity;
    std::memcpy(g_ring + HEAD_BYTES, data + head, room);
    uint32_t tail = 0;
    if (head == 40)
        std::memcpy(&tail, data + 16, 4);
    const size_t at = (tail % capacity) & ~size_t{7};
    std::memcpy(g_ring + HEAD_BYTES + at, data + head, room < capacity - at ? room : capacity - at);
    read_all();
    uint8_t message[40] = {};
    const uint32_t group = GROUP;
    std::memcpy(message + 8, &group, 4);
    tavrin_host::event_post(message, sizeof message);
    read_all();
    return 0;
}
