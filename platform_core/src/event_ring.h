// One subscriber's queue of the event bus: a ring of messages in a file
// that the subscriber and every poster map. Posters append under the ring's
// lock; the subscriber takes from it. A message that does not fit is
// dropped and counted, and the subscriber learns of it at its next take.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace core {

// Room for messages: a 1 MiB ring holds some 20,000 small ones, more than a
// large route load posts in one go.
constexpr uint32_t RING_BYTES = 1024u * 1024u;
constexpr size_t RING_HEAD_BYTES = 4096; // the head takes a page of its own
constexpr size_t RING_FILE_BYTES = RING_HEAD_BYTES + RING_BYTES;

struct event_ring {
    uint32_t magic;
    uint32_t capacity;     // bytes of the data area
    uint32_t lock;         // 0 free, else the holder's stamp
    uint32_t head;         // where the next record goes
    uint32_t tail;         // where the oldest record is
    uint32_t used;         // bytes of records (and of a wrap's skipped end)
    uint32_t wake_pending; // a wake-up is in the subscriber's socket, or on its way
    uint32_t lost;         // messages dropped since the subscriber last learned of it
    uint32_t lost_total;   // messages dropped in all
    uint32_t since_wake;   // posts since the last wake-up sent (a gone reader shows at a wake-up)
};

constexpr uint32_t RING_MAGIC = 0x4e524e45; // "ENRN"

// Prepares a ring in a fresh, zeroed mapping of RING_FILE_BYTES.
void ring_init(event_ring *ring);

// The ring's lock. A holder keeps it for a copy, so a lock that stays with
// one holder for half a second belongs to a process that died holding it,
// and is taken over.
void ring_lock(event_ring *ring);
void ring_unlock(event_ring *ring);

// With the lock held: appends a message; false when it does not fit (then
// counted as lost).
bool ring_put(event_ring *ring, const void *message, uint32_t length);

// With the lock held: takes the oldest message into `buffer` (at most
// `size` bytes of it). Returns its length as copied, 0 when the ring is
// empty. A damaged ring is emptied and its messages counted as lost.
int ring_take(event_ring *ring, void *buffer, uint32_t size);

} // namespace core
