#include "router_state.h"

#include "tavrin_host.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace tavrin_impl {
namespace {

constexpr uint32_t kMagic = 0x52545653; // "SVTR"
constexpr uint32_t kVersion = 4;

RouterState *map_state()
{
    static RouterState fallback;
    mkdir(kStateDir, 0700);
    int fd = open("/tmp/.tavrin/router.state", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return &fallback;
    if (ftruncate(fd, sizeof(RouterState)) != 0) {
        close(fd);
        return &fallback;
    }
    void *p = mmap(nullptr, sizeof(RouterState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
        return &fallback;
    auto *state = static_cast<RouterState *>(p);
    if (state->magic != kMagic || state->version != kVersion) {
        std::memset(state, 0, sizeof *state);
        state->version = kVersion;
        state->magic = kMagic;
    }
    return state;
}

} // namespace

RouterState &router()
{
    static RouterState *state = map_state();
    return *state;
}

void count_call(CallCounter counter)
{
    RouterState &r = router();
    __atomic_add_fetch(&r.call_count[counter], 1u, __ATOMIC_RELAXED);
    r.last_seq[counter] = __atomic_add_fetch(&r.call_seq, 1u, __ATOMIC_RELAXED);
}

} // namespace tavrin_impl

namespace tavrin_host {
namespace {

int counter_of(const char *name)
{
    if (std::strcmp(name, "get_run_time") == 0)
        return tavrin_impl::kCountRunTime;
    if (std::strcmp(name, "ipc_server_accept2") == 0)
        return tavrin_impl::kCountServerAccept;
    if (std::strcmp(name, "nlk_msg_recv") == 0)
        return tavrin_impl::kCountEventReceive;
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
