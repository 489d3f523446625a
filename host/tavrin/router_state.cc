#include "router_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace tavrin_impl {
namespace {

constexpr uint32_t kMagic = 0x52545653; // "SVTR"
constexpr uint32_t kVersion = 1;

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

} // namespace tavrin_impl
