// Switching points to windows and back on any item list: the input is a
// list of 48-byte items (texts need not end in a NUL), in an array of
// exactly that size so a read past it shows. Every window made goes back
// through slot_to_items, and so do windows of raw input bytes, from any
// starting count.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "timer_slots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t count = size / sizeof(ass_timer_item);
    std::vector<ass_timer_item> items(count);
    if (count)
        std::memcpy(items.data(), data, count * sizeof(ass_timer_item));
    std::vector<time_union> slots(TIMER_SLOTS_MAX);
    const int made = items_to_slots(static_cast<int>(count), count ? items.data() : nullptr, slots.data());
    if (made > TIMER_SLOTS_MAX)
        std::abort();
    std::vector<ass_timer_item> back(TIMER_ITEMS_MAX);
    int points = 0;
    for (int i = 0; i < made; ++i)
        slot_to_items(&slots[static_cast<size_t>(i)].week_mask, back.data(), &points);
    if (points < 0 || points > TIMER_ITEMS_MAX)
        std::abort();
    // The tail: windows of 5 raw bytes, the first byte a starting count
    // (255: a negative one).
    const uint8_t *rest = data + count * sizeof(ass_timer_item);
    size_t left = size - count * sizeof(ass_timer_item);
    if (left >= 1) {
        points = rest[0] == 255 ? -1 : rest[0] % (TIMER_ITEMS_MAX + 1);
        ++rest;
        --left;
        for (; left >= 5; rest += 5, left -= 5) {
            uint8_t window[5];
            std::memcpy(window, rest, sizeof window);
            slot_to_items(window, back.data(), &points);
            if (points < -1 || points > TIMER_ITEMS_MAX)
                std::abort();
        }
    }
    return 0;
}
