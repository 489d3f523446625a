/*
 * Sets up the shared state on first use and guards access to it. mapping() runs map_state() once
 * per process, which maps the state file or falls back to a static struct. Callers hold a lan_lock
 * while they use lan_state(); lan_state_reset() and lan_failure() take it themselves and must be
 * called without it.
 */
#include "lan_state.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tavrin_event.h"
#include "tavrin_host.h"

namespace tavrin_sim {
namespace {

constexpr uint32_t STATE_MAGIC = 0x4e414c53; // "SLAN"
constexpr uint32_t STATE_VERSION = 1;

struct state_mapping {
    sim_lan_state *state = nullptr;
    int fd = -1; // -1: process memory, no lock needed
};

void set_interface(sim_interface &slot, int number, const char *name, uint8_t last_mac_byte)
{
    std::memset(&slot, 0, sizeof slot);
    slot.number = number;
    std::snprintf(slot.name, sizeof slot.name, "%s", name);
    const uint8_t mac[6] = {0x02, 0x00, 0x5e, 0x10, 0x00, last_mac_byte};
    std::memcpy(slot.record.mac, mac, sizeof mac);
    // Gives each interface distinct values: number 2 gets 32, 33, 34 and 35.
    for (int i = 0; i < 4; ++i)
        slot.record.info[i] = static_cast<uint32_t>(number * 16 + i);
}

void factory(sim_lan_state &s)
{
    std::memset(&s, 0, sizeof s);
    s.magic = STATE_MAGIC;
    s.version = STATE_VERSION;
    set_interface(s.interfaces[0], 1, "br0", 0x01);
    set_interface(s.interfaces[1], 2, "eth0", 0x02);
    s.wan_mode = WAN_MODE_WIRED;
    s.wan1.present = 1;
    std::snprintf(s.wan1.info.addr, sizeof s.wan1.info.addr, "%s", "10.0.0.2");
    s.wan1.info.mask = inet_addr("255.255.255.0");
    s.wan1.info.gateway = inet_addr("10.0.0.1");
    std::snprintf(s.device_version, sizeof s.device_version, "%s", "V1.0.0-B1");
    std::snprintf(s.update_model, sizeof s.update_model, "%s", "RT1");
    s.next_group_id = 1;
    // Zeroing is not enough here, because an unused group or deny slot is marked by -1.
    for (sim_user_group &g : s.groups)
        g.id = -1;
    for (int32_t &d : s.deny)
        d = -1;
}

state_mapping map_state()
{
    static sim_lan_state fallback;
    state_mapping m;
    mkdir("/app/sim", 0700); // only where an /app exists (a sandbox); else process memory
    int fd = open(LAN_STATE_PATH, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    void *p = MAP_FAILED;
    // A new file grows to full size filled with zeros, so the magic check below fails and the
    // factory state is written.
    if (fd >= 0 && ftruncate(fd, sizeof(sim_lan_state)) == 0)
        p = mmap(nullptr, sizeof(sim_lan_state), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        if (fd >= 0)
            close(fd);
        factory(fallback);
        m.state = &fallback;
        return m;
    }
    m.state = static_cast<sim_lan_state *>(p);
    // The descriptor stays open for the life of the process, because the locks are taken on it.
    m.fd = fd;
    // Locks directly: a lan_lock would call mapping() while its static is still being initialised.
    // The lock also keeps two starting processes from both writing the factory state.
    flock(fd, LOCK_EX);
    if (m.state->magic != STATE_MAGIC || m.state->version != STATE_VERSION)
        factory(*m.state);
    flock(fd, LOCK_UN);
    return m;
}

state_mapping &mapping()
{
    static state_mapping m = map_state();
    return m;
}

} // namespace

// Must not be nested: flock on the same descriptor does not count, so the inner destructor would
// release the outer lock too.
lan_lock::lan_lock()
{
    if (mapping().fd >= 0)
        flock(mapping().fd, LOCK_EX);
}

lan_lock::~lan_lock()
{
    if (mapping().fd >= 0)
        flock(mapping().fd, LOCK_UN);
}

sim_lan_state &lan_state() { return *mapping().state; }

void lan_state_reset()
{
    lan_lock lock;
    factory(lan_state());
}

bool lan_failure(const char *call, int *result)
{
    lan_lock lock;
    for (sim_failure &f : lan_state().failures) {
        if (f.call[0] == '\0' || std::strncmp(f.call, call, sizeof f.call) != 0)
            continue;
        *result = f.result;
        // The count lives in the shared state, so calls from different processes use up the same
        // `times`.
        if (f.times > 0 && --f.times == 0)
            std::memset(&f, 0, sizeof f);
        return true;
    }
    return false;
}

void post_host_event(uint32_t ip, uint32_t code)
{
    unsigned char message[HOST_EVENT_SIZE] = {};
    const uint32_t group = NLK_GROUP_HOSTS;
    std::memcpy(message + HOST_EVENT_CODE_OFFSET, &code, 4);
    std::memcpy(message + NLK_GROUP_OFFSET, &group, 4);
    std::memcpy(message + HOST_EVENT_IP_OFFSET, &ip, 4);
    tavrin_host::event_post(message, sizeof message);
}

} // namespace tavrin_sim
