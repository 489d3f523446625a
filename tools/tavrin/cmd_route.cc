// tavrin route: the static route facility from the shell. The table of
// static routes outlives one command in /tmp/.tavrin/route_slots, so a
// person can add, list and delete across commands; the routes themselves
// live in table 40 of the sandbox's network namespace.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "call_result.h"
#include "command.h"
#include "igd_libnl.h"
#include "route_check.h"
#include "static_route.h"
#include "tavrin_util.h"

namespace {

// Runs one static route operation per process and carries the stored routes to the next process as
// a raw image of route_slots. add, del, modify and restore follow one path: load the slots, check
// the texts if there are any, connect to netlink, run the operation, save the slots. list stops
// after loading, while a complete load, lock and flush return before the slot file is touched. A
// bad text ends the command before both the connection and the save.
constexpr const char *SLOTS_PATH = "/tmp/.tavrin/route_slots";

// With no file, route_slots stays as it is. The file has no header or version, so changing
// static_route_rec or the number of slots changes its format.
void load_slots()
{
    FILE *f = std::fopen(SLOTS_PATH, "rb");
    if (!f)
        return;
    // The table is read as a single item, so a short file counts as a failure. Part of it may
    // already have landed in route_slots, hence the clearing.
    if (std::fread(route_slots, sizeof route_slots, 1, f) != 1)
        std::memset(route_slots, 0, sizeof route_slots);
    std::fclose(f);
}

bool save_slots()
{
    // The result is ignored because the directory may exist already; if it cannot be made, the
    // fopen below fails and that is reported.
    mkdir("/tmp/.tavrin", 0700);
    FILE *f = std::fopen(SLOTS_PATH, "wb");
    bool ok = f && std::fwrite(route_slots, sizeof route_slots, 1, f) == 1;
    // Buffered bytes may be written only at fclose, so a full disk can show here first.
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "tavrin route: cannot save the table in %s\n", SLOTS_PATH);
    return ok;
}

// A record from DST MASK GW at args[at] and TYPE; false (with the reason
// printed) when a text is not what its field holds.
bool record_from(const tool::arg_list &args, size_t at, const std::string &type, static_route_rec *rec)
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
        // fields[i] is a plain pointer, so the size is taken from dst for all three; mask and gw
        // must be at least as large as dst.
        std::snprintf(fields[i], sizeof rec->dst, "%s", text.c_str());
    }
    if (type != "NET" && type != "HOST") {
        std::fprintf(stderr, "tavrin route: type '%s' is neither NET nor HOST\n", type.c_str());
        return false;
    }
    std::snprintf(rec->type, sizeof rec->type, "%s", type.c_str());
    return true;
}

// The results of the table operations (docs/static-routes.md).
const tool::result_meaning route_results[] = {
    {-1, "the route could not be installed or removed (no netlink connection, or the kernel refused it)"},
    {-10, "a stored route has the same destination and netmask"},
    {-11, "no stored route has that destination"},
    {-12, "all 1000 slots are used"},
    {-13, "the HOST address is not a host under 255.255.255.0"},
    tool::results_end};
// static_route_table_add.
const tool::result_meaning load_results[] = {
    {-1, "nothing loaded: no netlink connection, no such interface or no gateway on it, or "
         "no list at " DOMESTIC_LIST_PATH},
    tool::results_end};

// "result 0" for success, else the result with its meaning on stderr.
int report(int result, const tool::result_meaning *results)
{
    if (result == 0) {
        std::printf("result 0\n");
        return 0;
    }
    return tool::call_failed("route", result, results);
}

// After a store that answered 0: the facility stores a route whatever its
// install gave, so the kernel's table says whether it is there.
int installed(const static_route_rec &rec)
{
    const std::string problem = tool::route_problem(rec);
    if (problem.empty()) {
        std::printf("result 0: stored and in table 40\n");
        return 0;
    }
    std::fprintf(stderr, "tavrin route: result 0, but the route %s/%s via %s is stored and %s\n", rec.dst, rec.mask,
                 rec.gw, problem.c_str());
    return 1;
}

// After a restore: which stored routes table 40 holds.
int restored()
{
    int stored = 0, missing = 0;
    for (const static_route_rec &r : route_slots) {
        if (!r.used)
            continue;
        ++stored;
        const std::string problem = tool::route_problem(r);
        if (!problem.empty()) {
            std::fprintf(stderr, "tavrin route: %s/%s via %s: %s\n", r.dst, r.mask, r.gw, problem.c_str());
            ++missing;
        }
    }
    if (stored == 0) {
        std::printf("nothing stored: nothing to reinstall\n");
        return 0;
    }
    std::printf("%d stored, %d in table 40\n", stored, stored - missing);
    return missing ? 1 : 0;
}

// Called only once the texts have passed, so a mistyped address is reported without a connection.
// 0 lets the caller go on.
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
        // The number shown is the slot index and can have gaps, while the total counts used slots.
        // The precisions bound how far each field is read.
        std::printf("%d %.32s %.24s %.24s via %.24s\n", i, r.type, r.dst, r.mask, r.gw);
        ++shown;
    }
    std::printf("%d stored\n", shown);
    return 0;
}

int hold_lock(const tool::arg_list &args)
{
    long long seconds = 0;
    if (args.size() < 2 || args.size() > 3 || (args.size() > 2 && !tool::parse_number(args[2], &seconds)))
        return tool::usage_error("route", "lock needs PATH [SECONDS]");
    int r = already_running(args[1].c_str());
    if (r != 0) {
        std::fprintf(stderr, "tavrin route: %s is held by another process (or cannot be opened)\n",
                     args[1].c_str());
        return 1;
    }
    std::printf("locked\n");
    // stdout is fully buffered when it goes to a pipe; without the flush, a script waiting for
    // "locked" would see it only after the sleep.
    std::fflush(stdout);
    if (r == 0 && seconds > 0)
        sleep(static_cast<unsigned>(seconds));
    return r;
}

int run(const tool::arg_list &args)
{
    const std::string op = args.empty() ? "" : args[0];
    const size_t n = args.size();
    if (op == "load" && n == 2) {
        return report(static_route_table_add(args[1].c_str()), load_results);
    }
    if (op == "lock")
        return hold_lock(args);
    if (op == "flush") {
        const int r = route_table_flush();
        if (r > 0) {
            std::fprintf(stderr, "tavrin route: result %d: table 40 has never held a route%s\n", r,
                         r == 2 ? "" : " (or ip route flush failed)");
            return 1;
        }
        return report(r, route_results);
    }
    load_slots();
    if (op == "list" && n == 1)
        return list();
    static_route_rec rec, old;
    int status = 2;
    if ((op == "add" || op == "del") && (n == 4 || n == 5) && record_from(args, 1, n == 5 ? args[4] : "NET", &rec)) {
        if ((status = connect_or_fail()) != 0)
            return status;
        const int result = op == "add" ? route_slot_add(&rec) : route_slot_del(&rec);
        status = op == "add" && result == 0 ? installed(rec) : report(result, route_results);
    } else if (op == "modify" && (n == 7 || n == 8) && record_from(args, 1, n == 8 ? args[7] : "NET", &rec) &&
               record_from(args, 4, "NET", &old)) {
        if ((status = connect_or_fail()) != 0)
            return status;
        const int result = route_slot_modify(&rec, &old);
        status = result == 0 ? installed(rec) : report(result, route_results);
    } else if (op == "restore" && n == 1) {
        if ((status = connect_or_fail()) != 0)
            return status;
        route_slots_restore();
        status = restored();
    } else if (((op == "add" || op == "del") && (n == 4 || n == 5)) || (op == "modify" && (n == 7 || n == 8))) {
        return status; // record_from said which text is wrong
    } else {
        return tool::usage_error("route", "unknown or incomplete form '" + op + "'");
    }
    return save_slots() ? status : 1;
}

const bool registered = tool::add({"route",
                                   "  route load IFNAME                                 the domestic list into table 40 via IFNAME's gateway\n"
                                   "  route add|del DST MASK GW [NET|HOST]              store (or drop) a static route and install it\n"
                                   "  route modify DST MASK GW OLD_DST OLD_MASK OLD_GW [NET|HOST]\n"
                                   "  route list | flush | restore                      stored routes; empty table 40; reinstall\n"
                                   "  route lock PATH [SECONDS]                         take the pid-file lock and hold it\n",
                                   run,
                                   "The static route facility from the shell. Stored routes outlive one command in\n"
                                   "/tmp/.tavrin/route_slots; the routes live in table 40 of the sandbox's network\n"
                                   "namespace. load gives -1 when it loads nothing (see below); flush answers 2 while\n"
                                   "table 40 has never held a route.\n",
                                   route_results});

} // namespace
