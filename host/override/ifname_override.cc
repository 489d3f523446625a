// qv_ifname2if for programs that link this object: a name listed in the
// override file gets a record with its gateway; any other name goes to the
// platform library's own qv_ifname2if.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tavrin_host_routes.h"
#include "tavrin_netif.h"

namespace {

constexpr const char *kOverridePath = "/tmp/.tavrin/if_override";

struct entry {
    std::string name;
    uint32_t gateway;
};

// Lines "NAME GATEWAY" with the gateway as a hexadecimal word in network order.
std::vector<entry> read_entries()
{
    std::vector<entry> entries;
    FILE *f = std::fopen(kOverridePath, "re");
    if (!f)
        return entries;
    char name[64];
    unsigned gateway = 0;
    while (std::fscanf(f, "%63s %x", name, &gateway) == 2)
        entries.push_back({name, gateway});
    std::fclose(f);
    return entries;
}

bool write_entries(const std::vector<entry> &entries)
{
    mkdir("/tmp/.tavrin", 0700);
    std::string temp = std::string(kOverridePath) + ".new";
    FILE *f = std::fopen(temp.c_str(), "we");
    if (!f)
        return false;
    for (const entry &e : entries)
        std::fprintf(f, "%s %x\n", e.name.c_str(), e.gateway);
    bool ok = std::fclose(f) == 0;
    return ok && std::rename(temp.c_str(), kOverridePath) == 0;
}

qv_if g_record;

} // namespace

namespace tavrin_host {

bool interface_override(const char *name, uint32_t gateway)
{
    if (!name || !*name || std::strlen(name) > 63 || std::strchr(name, ' '))
        return false;
    std::vector<entry> entries = read_entries();
    bool found = false;
    for (entry &e : entries)
        if (e.name == name) {
            e.gateway = gateway;
            found = true;
        }
    if (!found)
        entries.push_back({name, gateway});
    return write_entries(entries);
}

void interface_override_clear() { std::remove(kOverridePath); }

} // namespace tavrin_host

extern "C" qv_if *qv_ifname2if(const char *name)
{
    if (name)
        for (const entry &e : read_entries())
            if (e.name == name) {
                std::memset(&g_record, 0, sizeof g_record);
                std::snprintf(reinterpret_cast<char *>(g_record.reserved_0), sizeof g_record.reserved_0, "%s", name);
                g_record.gateway = e.gateway;
                return &g_record;
            }
    using lookup = qv_if *(*)(const char *);
    static lookup platform = reinterpret_cast<lookup>(dlsym(RTLD_NEXT, "qv_ifname2if"));
    return platform ? platform(name) : nullptr;
}
