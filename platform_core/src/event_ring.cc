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
constexpr int STALE_LOCK_MS = 500;

uint32_t record_size(uint32_t length) { return RECORD_HEAD + ((length + 7u) & ~7u); }

unsigned char *data_of(event_ring *ring) { return reinterpret_cast<unsigned char *>(ring) + RING_HEAD_BYTES; }

void clear(event_ring *ring)
{
    ring->head = ring->tail = ring->used = 0;
}

} // namespace

void ring_init(event_ring *ring)
{
    ring->capacity = RING_BYTES;
    clear(ring);
    __atomic_store_n(&ring->magic, RING_MAGIC, __ATOMIC_RELEASE);
}

void ring_lock(event_ring *ring)
{
    const uint32_t stamp = static_cast<uint32_t>(monotonic_ms()) | 1u;
    uint32_t seen = 0;
    int64_t seen_since = 0;
    for (unsigned spin = 0;; ++spin) {
        uint32_t holder = 0;
        if (__atomic_compare_exchange_n(&ring->lock, &holder, stamp, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return;
        if (spin < 100)
            continue;
        const int64_t now = monotonic_ms();
        if (holder != seen) {
            seen = holder;
            seen_since = now;
        } else if (now - seen_since > STALE_LOCK_MS &&
                   __atomic_compare_exchange_n(&ring->lock, &holder, stamp, false, __ATOMIC_ACQUIRE,
                                               __ATOMIC_RELAXED)) {
            return; // its holder is gone
        }
        sched_yield();
    }
}

void ring_unlock(event_ring *ring) { __atomic_store_n(&ring->lock, 0u, __ATOMIC_RELEASE); }

bool ring_put(event_ring *ring, const void *message, uint32_t length)
{
    if (ring->used == 0)
        clear(ring); // an empty ring starts at its beginning: the whole room in one piece
    const uint32_t need = record_size(length);
    const uint32_t capacity = ring->capacity;
    uint32_t skip = capacity - ring->head < need ? capacity - ring->head : 0;
    if (length > NLK_MSG_MAX || ring->used + skip + need > capacity) {
        ++ring->lost;
        ++ring->lost_total;
        return false;
    }
    unsigned char *data = data_of(ring);
    if (skip) {
        const uint32_t mark[2] = {0, WRAP_MARK};
        memcpy(data + ring->head, mark, sizeof mark);
        ring->used += skip;
        ring->head = 0;
    }
    const uint32_t head[2] = {length, RECORD_MARK};
    memcpy(data + ring->head, head, sizeof head);
    memcpy(data + ring->head + RECORD_HEAD, message, length);
    ring->head = (ring->head + need) % capacity;
    ring->used += need;
    return true;
}

int ring_take(event_ring *ring, void *buffer, uint32_t size)
{
    unsigned char *data = data_of(ring);
    const uint32_t capacity = ring->capacity;
    for (;;) {
        if (ring->used == 0)
            return 0;
        uint32_t head[2];
        if (ring->tail > capacity - RECORD_HEAD || capacity % 8 != 0)
            break;
        memcpy(head, data + ring->tail, sizeof head);
        if (head[1] == WRAP_MARK) {
            const uint32_t skipped = capacity - ring->tail;
            if (skipped > ring->used)
                break;
            ring->used -= skipped;
            ring->tail = 0;
            continue;
        }
        const uint32_t need = record_size(head[0]);
        if (head[1] != RECORD_MARK || head[0] > NLK_MSG_MAX || need > ring->used || need > capacity - ring->tail)
            break;
        const uint32_t copied = head[0] < size ? head[0] : size;
        memcpy(buffer, data + ring->tail + RECORD_HEAD, copied);
        ring->tail = (ring->tail + need) % capacity;
        ring->used -= need;
        return static_cast<int>(copied);
    }
    // Not a ring any more (a writer that died mid-copy, or a stray write):
    // what it held is lost, and the reader is told.
    clear(ring);
    ++ring->lost;
    ++ring->lost_total;
    return 0;
}

} // namespace core
