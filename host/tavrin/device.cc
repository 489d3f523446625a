// The simulated router's description texts.
#include <cstring>

#include "fake_hooks.h"
#include "lan_state.h"
#include "tavrin_device.h"

namespace {

// The array reference keeps the text's full size, so `strnlen` cannot run past it. A scripted
// answer is returned before `buffer` and `size` are checked.
int read_text(const char *call, const char (&text)[DEVICE_TEXT_SIZE], char *buffer, int size)
{
    int result = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{call, {size}, {}, {}, {buffer}}; }, &result))
        return result;
    if (!buffer || size <= 0)
        return -1;
    if (tavrin_sim::lan_failure(call, &result))
        return result;
    tavrin_sim::lan_lock lock;
    const size_t n = strnlen(text, sizeof text);
    // One byte is kept for the terminator: with `size` 4 and a six-character text, three
    // characters and the zero are written, and the result is still 0.
    const size_t kept = n < static_cast<size_t>(size) ? n : static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
    return 0;
}

} // namespace

extern "C" int get_device_version(char *buffer, int size)
{
    return read_text("get_device_version", tavrin_sim::lan_state().device_version, buffer, size);
}

extern "C" int get_update_model(char *buffer, int size)
{
    return read_text("get_update_model", tavrin_sim::lan_state().update_model, buffer, size);
}
