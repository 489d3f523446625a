// tavrin route: the static route facility from the shell. The table of
// static routes outlives one command in /tmp/.tavrin/route_slots, so a
// person can add, list and delete across commands; the routes themselves
// live in table 40 of the sandbox's network namespace.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
#include "igd_libnl.h"
#include "static_route/static_route.h"
#include "tavrin_util.h"

namespace {

constexpr const char *kSlotsPath = "/tmp/.tavrin/route_slots";

void load_slots()
{
    FILE *f = std::fopen(kSlotsPath, "rb");
    if (!f)
        return;
    if (std::fread(route_slots, sizeof route_slots, 1, f) != 1)
        std::memset(route_slots, 0, sizeof route_slots);
    std::fclose(f);
}

bool save_slots()
{
    mkdir("/tmp/.tavrin", 0700);
    FILE *f = std::fopen(kSlotsPath, "wb");
    bool ok = f && std::fwrite(route_slots, sizeof route_slots, 1, f) == 1;
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "tavrin route: cannot save the table in %s\n", kSlotsPath);
    return ok;
}

// A record from DST MASK GW at args[at] and TYPE; false (with the reason
// printed) when a text is not what its field holds.
bool record_from(const tool::Args &args, size_t at, const std::string &type, static_route_rec *rec)
{
    std::memset(rec, 0, sizeof *rec);
    rec->used = 1;
    char *fields[] = {rec->dst, rec->mask, rec->gw};
    for (size_t i = 0; i < 3; ++i) {
        const std::string &text = args[at + i];
        if (ip_check_valid(text.c_str()) != 0) {
            std::fprintf(stderr, "tavrin route: '%s' is not a dotted IPv4 address\n", text.c_str());
            return false;
        }
        std::snprintf(fields[i], sizeof rec->dst, "%s", text.c_str());
    }
    if (type != "NET" && type != "HOST") {
        std::fprintf(stderr, "tavrin route: type '%s' is neither NET nor HOST\n", type.c_str());
        return false;
    }
    std::snprintf(rec->type, sizeof rec->type, "%s", type.c_str());
    return true;
}

// What a table operation's result means.
const char *meaning(int result)
{
    switch (result) {
    case 0: return "done";
    case -10: return "a stored route has the same destination and netmask";
    case -11: return "no stored route has that destination";
    case -12: return "all 1000 slots are used";
    case -13: return "the HOST address is not a host under 255.255.255.0";
    default: return "failed";
    }
}

int report(int result)
{
    std::printf("result %d (%s)\n", result, meaning(result));
    return result == 0 ? 0 : 1;
}

int connect_or_fail()
{
    if (igd_libnl_init() != 0) {
        std::fprintf(stderr, "tavrin route: no netlink route connection\n");
        return 1;
    }
    return 0;
}

int list()
{
    int shown = 0;
    for (int i = 0; i < STATIC_ROUTE_SLOTS; ++i) {
        const static_route_rec &r = route_slots[i];
        if (!r.used)
            continue;
        std::printf("%d %.32s %.24s %.24s via %.24s\n", i, r.type, r.dst, r.mask, r.gw);
        ++shown;
    }
    std::printf("%d stored\n", shown);
    return 0;
}

int hold_lock(const tool::Args &args)
{
    long long seconds = 0;
    if (args.size() < 2 || (args.size() > 2 && !tool::parse_number(args[2], &seconds))) {
        std::fprintf(stderr, "tavrin route lock: PATH [SECONDS]\n");
        return 2;
    }
    int r = already_running(args[1].c_str());
    std::printf("%s\n", r == 0 ? "locked" : "\nheld by another process");
    std::fflush(stdout);
    if (r == 0 && seconds > 0)
        sleep(static_cast<unsigned>(seconds));
    return r;
}

int run(const tool::Args &args)
{
    const std::string op = args.empty() ? "" : args[0];
    const size_t n = args.size();
    if (op == "load" && n == 2) {
        int r = static_route_table_add(args[1].c_str());
        std::printf("result %d\n", r);
        return r == 0 ? 0 : 1;
    }
    if (op == "lock")
        return hold_lock(args);
    if (op == "flush") {
        int r = route_table_flush();
        std::printf("result %d\n", r);
        return r == 0 ? 0 : 1;
    }
    load_slots();
    if (op == "list" && n == 1)
        return list();
    static_route_rec rec, old;
    int status = 2;
    if ((op == "add" || op == "del") && (n == 4 || n == 5) && record_from(args, 1, n == 5 ? args[4] : "NET", &rec)) {
        if ((status = connect_or_fail()) != 0)
            return status;
        status = report(op == "add" ? route_slot_add(&rec) : route_slot_del(&rec));
    } else if (op == "modify" && (n == 7 || n == 8) && record_from(args, 1, n == 8 ? args[7] : "NET", &rec) &&
               record_from(args, 4, "NET", &old)) {
        if ((status = connect_or_fail()) != 0)
            return status;
        status = report(route_slot_modify(&rec, &old));
    } else if (op == "restore" && n == 1) {
        if ((status = connect_or_fail()) != 0)
            return status;
        route_slots_restore();
        status = 0;
    } else {
        std::fprintf(stderr, "tavrin route: unknown or incomplete command (run tavrin for the forms)\n");
        return 2;
    }
    return save_slots() ? status : 1;
}

const bool registered = tool::add({"route",
    "  route load IFNAME                                 the domestic list into table 40 via IFNAME's gateway\n"
    "  route add|del DST MASK GW [NET|HOST]              store (or drop) a static route and install it\n"
    "  route modify DST MASK GW OLD_DST OLD_MASK OLD_GW [NET|HOST]\n"
    "  route list | flush | restore                      stored routes; empty table 40; reinstall\n"
    "  route lock PATH [SECONDS]                         take the pid-file lock and hold it\n", run});

} // namespace
