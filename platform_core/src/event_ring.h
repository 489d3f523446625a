// One subscriber's queue of the event bus: a ring of messages in a file
// that the subscriber and every poster map. Posters append under the ring's
// lock; the subscriber takes from it. A message that does not fit is
// dropped and counted, and the subscriber learns of it at its next take.
//
// The file is shared with every process of the user, so nothing in its
// head is trusted: each field is read once and checked against the ring's
// real size before use, and a head that fails is reset (what the ring held
// counted as lost), never followed.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace core {

// Room for messages: 512 KiB hold some 10,900 of 40 bytes, more than a
// large route load posts before its listener catches up, and the file's
// blocks are reserved at creation (a router's /tmp is RAM), so the ring
// costs each subscriber RING_FILE_BYTES of it.
constexpr uint32_t RING_BYTES = 512u * 1024u;
constexpr size_t RING_HEAD_BYTES = 4096; // the head takes a page of its own
constexpr size_t RING_FILE_BYTES = RING_HEAD_BYTES + RING_BYTES;

struct event_ring {
    uint32_t magic;
    uint32_t capacity;     // bytes of the data area: always RING_BYTES
    uint32_t lock;         // 0 free, else the holder's stamp (its time of taking, ms)
    uint32_t head;         // where the next record goes
    uint32_t tail;         // where the oldest record is
    uint32_t used;         // bytes of records (and of a wrap's skipped end)
    uint32_t wake_pending; // a wake-up is in the subscriber's socket, or on its way
    uint32_t lost;         // messages dropped since the subscriber last learned of it
    uint32_t lost_total;   // messages dropped in all
    uint32_t since_wake;   // posts since the last wake-up sent (a gone reader shows at a wake-up)
};
static_assert(sizeof(event_ring) == 40, "the ring's head is shared between processes");
static_assert(offsetof(event_ring, lock) == 8 && offsetof(event_ring, since_wake) == 36, "head layout");

constexpr uint32_t RING_MAGIC = 0x4e524e45; // "ENRN"

// How long a poster waits for a ring's lock before it counts its message
// as lost for that subscriber. A holder keeps the lock for a copy and a
// wake-up, microseconds, unless the scheduler stops it meanwhile: the bound
// leaves a busy machine a few time slices of that.
constexpr int POST_LOCK_MS = 20;
// A lock held this long belongs to a process that died holding it (or to
// one that means harm): it is taken over. The reader waits for its ring
// up to this long, so a held lock delays it by that much at most.
constexpr int STALE_LOCK_MS = 500;
constexpr int READ_LOCK_MS = STALE_LOCK_MS + 100;

// Prepares a ring in a fresh, zeroed mapping of RING_FILE_BYTES.
void ring_init(event_ring *ring);

// Takes the ring's lock, waiting at most `wait_ms` (a stale lock is taken
// over at once); false when it stayed with another holder.
bool ring_lock(event_ring *ring, int wait_ms);
void ring_unlock(event_ring *ring);

// Counts a message as lost without the lock (a poster that could not take
// it): the reader learns of it at its next take.
void ring_count_lost(event_ring *ring);

// With the lock held: appends a message; false when it does not fit (then
// counted as lost).
bool ring_put(event_ring *ring, const void *message, uint32_t length);

// With the lock held: takes the oldest message into `buffer` (at most
// `size` bytes of it). Returns its length as copied, 0 when the ring is
// empty. A damaged ring is emptied and its messages counted as lost.
int ring_take(event_ring *ring, void *buffer, uint32_t size);

// With the lock held: whether the ring holds nothing (a damaged head reads
// as empty once it was reset).
bool ring_empty(event_ring *ring);

} // namespace core
