/*
 * Maps one block of state into the process and counts platform calls in it. The first use of
 * router() opens and checks the file, and later uses get the same pointer. count_call raises a
 * counter's total and stamps it with the next number of a sequence common to all counters, which
 * lets calls of different kinds be ordered. The readers at the end look both values up by call
 * name.
 */
#include "router_state.h"

#include "tavrin_core.h"
#include "tavrin_host.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace tavrin_impl {
namespace {

constexpr uint32_t MAGIC = 0x52545653; // "SVTR"
constexpr uint32_t VERSION = 4;

router_state *map_state()
{
    // Being static it starts zeroed, but counts kept here are invisible to other processes.
    static router_state fallback;
    int fd = core_state_file_open("router.state", O_RDWR | O_CREAT, sizeof(router_state));
    if (fd < 0)
        return &fallback;
    void *p = mmap(nullptr, sizeof(router_state), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (p == MAP_FAILED)
        return &fallback;
    auto *state = static_cast<router_state *>(p);
    // A new file reads as zeros, so it fails this test and is set up like one of another layout.
    if (state->magic != MAGIC || state->version != VERSION) {
        std::memset(state, 0, sizeof *state);
        state->version = VERSION;
        state->magic = MAGIC;
    }
    return state;
}

} // namespace

router_state &router()
{
    static router_state *state = map_state();
    return *state;
}

void count_call(call_counter counter)
{
    router_state &r = router();
    __atomic_add_fetch(&r.call_count[counter], 1u, __ATOMIC_RELAXED);
    // Numbering starts at 1, so a last_seq of 0 means not called yet.
    r.last_seq[counter] = __atomic_add_fetch(&r.call_seq, 1u, __ATOMIC_RELAXED);
}

} // namespace tavrin_impl

namespace tavrin_host {
namespace {

int counter_of(const char *name)
{
    if (std::strcmp(name, "get_run_time") == 0)
        return tavrin_impl::COUNT_RUN_TIME;
    if (std::strcmp(name, "ipc_server_accept2") == 0)
        return tavrin_impl::COUNT_SERVER_ACCEPT;
    if (std::strcmp(name, "nlk_msg_recv") == 0)
        return tavrin_impl::COUNT_EVENT_RECEIVE;
    return -1;
}

} // namespace

uint32_t counted_calls(const char *name)
{
    int c = name ? counter_of(name) : -1;
    return c < 0 ? 0 : __atomic_load_n(&tavrin_impl::router().call_count[c], __ATOMIC_RELAXED);
}

uint32_t counted_last(const char *name)
{
    int c = name ? counter_of(name) : -1;
    return c < 0 ? 0 : __atomic_load_n(&tavrin_impl::router().last_seq[c], __ATOMIC_RELAXED);
}

} // namespace tavrin_host
