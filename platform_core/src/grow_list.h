// A list that grows on the heap as entries come, for the few tables of the
// core whose size the callers decide (subscribers, pending saves): plain
// records copied by value, so any record without a destructor fits.
#pragma once

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

namespace core {

template <typename T>
struct grow_list {
    T *items;
    size_t count;
    size_t room;

    // Appends a copy of `item`; false when no memory is left (nothing changes).
    bool push(const T &item)
    {
        if (count == room) {
            const size_t more = room ? room * 2 : 8;
            if (more > static_cast<size_t>(-1) / sizeof(T))
                return false;
            T *grown = static_cast<T *>(realloc(items, more * sizeof(T)));
            if (!grown)
                return false;
            items = grown;
            room = more;
        }
        memcpy(static_cast<void *>(&items[count++]), &item, sizeof(T));
        return true;
    }

    // Removes entry `at`, keeping the order of the others.
    void remove(size_t at)
    {
        memmove(static_cast<void *>(&items[at]), &items[at + 1], (count - at - 1) * sizeof(T));
        --count;
    }

    // Takes the entries of `other`, which is left empty; this list's own
    // entries must have been released by the caller.
    void take(grow_list &other)
    {
        free(items);
        *this = other;
        other = grow_list{};
    }

    T *begin() { return items; }
    T *end() { return items + count; }
};

} // namespace core
