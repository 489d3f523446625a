#include "event_ring.h"

#include <sched.h>
#include <string.h>

#include "monotonic.h"
#include "tavrin_event.h"

namespace core {
namespace {

// Record head: the message's length and a mark; the message follows, the
// record padded to 8 bytes. A wrap mark says the ring's end is skipped.
constexpr uint32_t RECORD_MARK = 0x4d53474d; // "MGSM"
constexpr uint32_t WRAP_MARK = 0x50415257;   // "WRAP"
constexpr uint32_t RECORD_HEAD = 8;
constexpr uint32_t CAPACITY = RING_BYTES;

uint32_t record_size(uint32_t length) { return RECORD_HEAD + ((length + 7u) & ~7u); }

unsigned char *data_of(event_ring *ring) { return reinterpret_cast<unsigned char *>(ring) + RING_HEAD_BYTES; }

uint32_t load(const uint32_t *field) { return __atomic_load_n(field, __ATOMIC_RELAXED); }

// The ring's place, read once: what the code goes by, whatever another
// process writes meanwhile.
struct place {
    uint32_t head, tail, used;
};

void store(event_ring *ring, const place &p)
{
    __atomic_store_n(&ring->head, p.head, __ATOMIC_RELAXED);
    __atomic_store_n(&ring->tail, p.tail, __ATOMIC_RELAXED);
    __atomic_store_n(&ring->used, p.used, __ATOMIC_RELAXED);
}

// Records lie from the tail to the head, going round, and `used` counts
// exactly those bytes (a full ring has its head at its tail).
bool sane(const event_ring *ring, const place &p)
{
    if (load(&ring->magic) != RING_MAGIC || load(&ring->capacity) != CAPACITY || p.head >= CAPACITY || p.tail >= CAPACITY || p.used > CAPACITY ||
        (p.head | p.tail) % 8 != 0)
        return false;
    const uint32_t between = (p.head + CAPACITY - p.tail) % CAPACITY;
    return p.used == between || (p.used == CAPACITY && between == 0);
}

// Not a ring any more (a writer that died mid-copy, or a stray write):
// what it held is lost, and the reader is told.
void reset_damaged(event_ring *ring)
{
    ring_init(ring);
    ring_count_lost(ring);
}

// The ring's place, checked; a damaged one is reset first.
place current(event_ring *ring)
{
    place p{load(&ring->head), load(&ring->tail), load(&ring->used)};
    if (!sane(ring, p)) {
        reset_damaged(ring);
        p = place{0, 0, 0};
    }
    return p;
}

} // namespace

void ring_init(event_ring *ring)
{
    ring->capacity = CAPACITY;
    store(ring, place{0, 0, 0});
    __atomic_store_n(&ring->magic, RING_MAGIC, __ATOMIC_RELEASE);
}

bool ring_lock(event_ring *ring, int wait_ms)
{
    const int64_t start = monotonic_ms();
    for (unsigned spin = 0;; ++spin) {
        const uint32_t stamp = static_cast<uint32_t>(monotonic_ms()) | 1u;
        uint32_t holder = 0;
        if (__atomic_compare_exchange_n(&ring->lock, &holder, stamp, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return true;
        // The stamp is the holder's time of taking, on the clock every
        // process shares: its age tells a stale lock without watching it.
        if (stamp - holder > static_cast<uint32_t>(STALE_LOCK_MS) &&
            __atomic_compare_exchange_n(&ring->lock, &holder, stamp, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return true;
        if (spin < 100)
            continue;
        if (monotonic_ms() - start >= wait_ms)
            return false;
        sched_yield();
    }
}

void ring_unlock(event_ring *ring) { __atomic_store_n(&ring->lock, 0u, __ATOMIC_RELEASE); }

void ring_count_lost(event_ring *ring)
{
    __atomic_add_fetch(&ring->lost, 1u, __ATOMIC_RELAXED);
    __atomic_add_fetch(&ring->lost_total, 1u, __ATOMIC_RELAXED);
}

bool ring_empty(event_ring *ring) { return current(ring).used == 0; }

bool ring_put(event_ring *ring, const void *message, uint32_t length)
{
    place p = current(ring);
    if (p.used == 0)
        p = place{0, 0, 0}; // an empty ring starts at its beginning: the whole room in one piece
    const uint32_t need = record_size(length);
    const uint32_t skip = CAPACITY - p.head < need ? CAPACITY - p.head : 0;
    if (length > NLK_MSG_MAX || p.used + skip + need > CAPACITY) {
        ring_count_lost(ring);
        return false;
    }
    unsigned char *data = data_of(ring);
    if (skip) {
        const uint32_t mark[2] = {0, WRAP_MARK};
        memcpy(data + p.head, mark, sizeof mark);
        p.used += skip;
        p.head = 0;
    }
    const uint32_t head[2] = {length, RECORD_MARK};
    memcpy(data + p.head, head, sizeof head);
    memcpy(data + p.head + RECORD_HEAD, message, length);
    p.head = (p.head + need) % CAPACITY;
    p.used += need;
    store(ring, p);
    return true;
}

int ring_take(event_ring *ring, void *buffer, uint32_t size)
{
    unsigned char *data = data_of(ring);
    place p = current(ring);
    for (;;) {
        if (p.used == 0)
            return 0;
        uint32_t head[2];
        memcpy(head, data + p.tail, sizeof head); // the tail is checked: a record head fits before the end
        if (head[1] == WRAP_MARK) {
            const uint32_t skipped = CAPACITY - p.tail;
            if (skipped > p.used)
                break;
            p.used -= skipped;
            p.tail = 0;
            store(ring, p);
            continue;
        }
        const uint32_t need = record_size(head[0]);
        if (head[1] != RECORD_MARK || head[0] > NLK_MSG_MAX || need > p.used || need > CAPACITY - p.tail)
            break;
        const uint32_t copied = head[0] < size ? head[0] : size;
        memcpy(buffer, data + p.tail + RECORD_HEAD, copied);
        p.tail = (p.tail + need) % CAPACITY;
        p.used -= need;
        store(ring, p);
        return static_cast<int>(copied);
    }
    reset_damaged(ring);
    return 0;
}

} // namespace core
