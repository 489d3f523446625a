/*
 * Keeps the simulated system's accounts and settings in two files under SYSTEM_DIR, each holding
 * one struct byte for byte. Loading does not report failure: a missing or unusable accounts file
 * gives an empty store, and an unusable settings file gives the first settings. Nothing is cached,
 * so each change is a load, an edit and a save of the whole struct. Injected failures live in the
 * settings and are used up through the same cycle.
 */
#include "sim/system_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "stored_file.h"

namespace tavrin_sim {
namespace {

constexpr uint32_t SETTINGS_MAGIC = 0x53595331; // "SYS1"

std::string path_of(const char *name) { return std::string(SYSTEM_DIR) + "/" + name; }

} // namespace

system_settings settings_first()
{
    system_settings s;
    std::memset(&s, 0, sizeof s);
    s.magic = SETTINGS_MAGIC;
    s.dhcp.enable = 1;
    // The platform's own words, which a client must hand back unchanged.
    s.dhcp.reserved[0] = 0xC0A80164u;
    s.dhcp.reserved[1] = 0x000000FEu;
    return s;
}

namespace {

bool plausible(const account_store &store) { return store.count >= 0 && store.count <= LOGIN_AREA_ENTRIES; }

} // namespace

void accounts_load(account_store &store)
{
    // The size check in read_stored() does not vouch for the content, so `count` is checked as
    // well: callers use it as a loop bound over `entries`.
    if (!read_stored(path_of("accounts"), &store, sizeof store) || !plausible(store))
        accounts_wipe(store);
}

bool accounts_save(const account_store &store)
{
    // Not through write_stored: the file is created owner-only, never
    // readable by others even for a moment.
    const std::string path = path_of("accounts");
    const std::string temp = path + ".new";
    mkdir("/app/sim", 0700);
    mkdir(SYSTEM_DIR, 0700);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The mode given to open() applies only to a file it creates, so fchmod() covers a temporary
    // file left from an earlier run. A short write counts as a failure.
    const bool written = fchmod(fd, 0600) == 0 && write(fd, &store, sizeof store) == static_cast<ssize_t>(sizeof store);
    // The rename comes last, once the write and the close have succeeded, so until then the
    // previous accounts file stays in place.
    if (close(fd) == 0 && written && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

void accounts_wipe(account_store &store) { explicit_bzero(&store, sizeof store); }

system_settings settings_load()
{
    system_settings s = settings_first();
    system_settings stored;
    // `stored` has no content until read_stored() succeeds, so the magic has to be tested second.
    if (read_stored(path_of("settings"), &stored, sizeof stored) && stored.magic == SETTINGS_MAGIC)
        s = stored;
    return s;
}

bool settings_save(const system_settings &settings) { return write_stored(path_of("settings"), &settings, sizeof settings); }

bool system_take_failure(system_call call, int *result)
{
    system_settings s = settings_load();
    auto &f = s.failures[call];
    if (f.result == 0)
        return false;
    *result = f.result;
    // With `times` 2, the first call leaves 1, the second reaches 0 and clears the result, and the
    // third finds no failure. A count that starts at 0 or below is never lowered, so that failure
    // stays.
    if (f.times > 0 && --f.times == 0)
        f.result = 0;
    settings_save(s);
    return true;
}

} // namespace tavrin_sim
