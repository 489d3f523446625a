// tavrin hosts: the simulated router's LAN host table. Adding a host or
// changing one posts its host event, as the platform does.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "daemon_call.h"
#include "lan_text.h"
#include "system_check.h"
#include "tavrin_host_lan.h"

namespace {

// Bit 3, so 0x8, the value the help text gives for a host added without a state pair.
constexpr uint32_t DEFAULT_STATE = 1u << 3; // seen active

// Rows and the final count come from one fetch of the table, so they agree with each other. NAME
// stands last because it is the one column without a fixed width.
void list()
{
    tool::note_when_no_system("tavrin hosts");
    const auto hosts = tavrin_host::lan_hosts();
    std::printf("%-15s %-17s %5s %-10s %-10s %-5s %s\n", "IP", "MAC", "KIND", "STATE", "AUX", "ALIVE", "NAME");
    for (const auto &h : hosts)
        std::printf("%-15s %-17s %5d 0x%08x 0x%08x %-5s %s\n", lan_text::ipv4(h.ip).c_str(),
                    lan_text::mac(h.mac).c_str(), h.kind, h.state_bits, h.aux, h.alive ? "yes" : "no",
                    lan_text::escaped(h.name).c_str());
    std::printf("%zu hosts\n", hosts.size());
}

// Checks one FIELD VALUE into *h; false with *problem naming the value.
bool apply_field(const std::string &field, const std::string &value, tavrin_host::lan_host_record *h,
                 std::string *problem)
{
    // Receives the parsed number for kind, state, aux and alive. Each range check comes before the
    // cast that narrows n to the field's 32 bits.
    long long n = 0;
    if (field == "name") {
        // Counts bytes, not characters: 32 ASCII letters pass, while 20 letters of two UTF-8 bytes
        // each make 40 and are refused.
        if (value.size() > 32) {
            *problem = "name: '" + lan_text::escaped(value) + "' is longer than 32 bytes";
            return false;
        }
        h->name = value;
    } else if (field == "mac") {
        if (!lan_text::parse_mac(value, h->mac)) {
            *problem = "mac: '" + value + "' is not a hardware address aa:bb:cc:dd:ee:ff";
            return false;
        }
    } else if (field == "ip") {
        // Reached only for the IP operand of add(): apply_fields() turns the field ip away before
        // calling here, which is why the message for unknown fields leaves ip out of its list.
        if (!lan_text::parse_ipv4(value, &h->ip)) {
            *problem = "ip: '" + value + "' is not an IPv4 address";
            return false;
        }
    } else if (field == "kind") {
        // parse_in_range() gets `problem` itself, so the numeric fields return false without
        // composing a message of their own.
        if (!tool::parse_in_range("kind", value, tool::INT32_RANGE, &n, problem))
            return false;
        h->kind = static_cast<int32_t>(n);
    } else if (field == "state") {
        if (!tool::parse_in_range("state", value, tool::UINT32_RANGE, &n, problem))
            return false;
        h->state_bits = static_cast<uint32_t>(n);
    } else if (field == "aux") {
        if (!tool::parse_in_range("aux", value, tool::WORD32_RANGE, &n, problem))
            return false;
        // The conversion is modulo 2^32: an n of -1 would be stored as 0xffffffff.
        h->aux = static_cast<uint32_t>(n);
    } else if (field == "alive") {
        if (!tool::parse_in_range("alive", value, {0, 1}, &n, problem))
            return false;
        h->alive = n == 1;
    } else {
        *problem = "'" + field + "' is no field (name, mac, kind, state, aux, alive)";
        return false;
    }
    return true;
}

// FIELD VALUE pairs from args[from]: name, mac, kind, state, aux, alive.
bool apply_fields(const tool::arg_list &args, size_t from, tavrin_host::lan_host_record *h)
{
    // Steps over pairs: add() starts at 5, after its four operands, and set() at 2, after the
    // address. A field given twice keeps its last value. When a later pair fails, the earlier ones
    // are already in *h, so callers must drop the record on false.
    for (size_t i = from; i < args.size(); i += 2) {
        std::string problem;
        // Must precede the use of args[i + 1]. With from 5 and six arguments, i is 5 and i + 1 is
        // 6, so the last field has no value.
        if (i + 1 >= args.size()) {
            tool::usage_error("hosts", "'" + args[i] + "' needs a value");
            return false;
        }
        // The ip test comes first and short-circuits, leaving `problem` empty; the message below
        // therefore chooses its text by the same test. The address has to stay as looked up, since
        // lan_host_update() is handed nothing but the record to find the host by.
        if (args[i] == "ip" || !apply_field(args[i], args[i + 1], h, &problem)) {
            tool::usage_error("hosts", args[i] == "ip" ? "the address is how a host is found; remove and add it"
                                                       : problem);
            return false;
        }
    }
    return true;
}

// "laptop 192.168.1.10 02:00:00:00:00:0a kind 1 state 0x8 aux 0 alive"
std::string described(const tavrin_host::lan_host_record &h)
{
    // The longest text, with kind -2147483648, state 0xffffffff, aux 4294967295 and "alive", is 55
    // characters plus the terminator. The name has no part in this buffer; it is joined as a
    // string below.
    char text[96];
    std::snprintf(text, sizeof text, " kind %d state 0x%x aux %u %s", h.kind, h.state_bits, h.aux,
                  h.alive ? "alive" : "gone");
    return lan_text::escaped(h.name) + " " + lan_text::ipv4(h.ip) + " " + lan_text::mac(h.mac) + text;
}

// Texts for the nonzero results of lan_host_add() and lan_host_update(). Both callers send -2 to
// taken_by() first, which falls back to the text here.
const char *why(int result)
{
    switch (result) {
    case -1: return "bad address or name longer than 32 bytes";
    case -2: return "address or hardware address already taken";
    case -3: return "the table is full (256 hosts)";
    default: return "failed";
    }
}

// Which of the host's address and hardware address another host has
// (`self`: the address of the host being changed, 0 for a new one).
std::string taken_by(const tavrin_host::lan_host_record &h, uint32_t self)
{
    std::string text;
    for (const tavrin_host::lan_host_record &other : tavrin_host::lan_hosts()) {
        // On a change, the table still holds the host's own old record, which would otherwise be
        // reported as the one in conflict.
        if (other.ip == self)
            continue;
        // The two tests are independent, so a record taking one host's address and another's
        // hardware address yields two clauses joined by "; ".
        if (other.ip == h.ip)
            text += (text.empty() ? "" : "; ") + std::string("the address ") + lan_text::ipv4(h.ip) + " is " +
                    lan_text::escaped(other.name) + "'s";
        if (std::memcmp(other.mac, h.mac, sizeof h.mac) == 0)
            text += (text.empty() ? "" : "; ") + std::string("the hardware address ") + lan_text::mac(h.mac) +
                    " is " + lan_text::escaped(other.name) + "'s (at " + lan_text::ipv4(other.ip) + ")";
    }
    // The table is read anew after the refusal; if the conflicting host has gone by then, nothing
    // matches and the general text is used.
    return text.empty() ? why(-2) : text;
}

int add(const tool::arg_list &args)
{
    tavrin_host::lan_host_record h;
    if (args.size() < 5)
        return tool::usage_error("hosts", "add needs NAME MAC IP KIND, e.g. laptop 02:00:00:00:00:0a 192.168.1.10 1");
    std::string problem;
    if (!apply_field("name", args[1], &h, &problem) || !apply_field("mac", args[2], &h, &problem) ||
        !apply_field("ip", args[3], &h, &problem) || !apply_field("kind", args[4], &h, &problem))
        return tool::usage_error("hosts", problem);
    // Set before the optional pairs are read, so that a state pair replaces it; set afterwards, it
    // would overwrite the value given.
    h.state_bits = DEFAULT_STATE;
    // apply_fields() has already reported the problem, so only the exit status is left to return.
    if (!apply_fields(args, 5, &h))
        return 2;
    // Taken before the change posts its event: the daemon could otherwise have handled the event
    // before the mark, and the wait below would start from too late a point.
    const uint32_t mark = tavrin_host::loop_mark();
    const int r = tavrin_host::lan_host_add(h);
    if (r != 0) {
        std::fprintf(stderr, "tavrin hosts add: %s\n", r == -2 ? taken_by(h, 0).c_str() : why(r));
        return 1;
    }
    tool::let_daemon_take_posted(mark);
    std::printf("added %s\n", described(h).c_str());
    return 0;
}

// Loads the host's record, changes the named fields in that copy and hands the whole record back,
// so fields not named keep their values. A bad pair anywhere returns before the update and leaves
// the table as it was.
int set(const tool::arg_list &args)
{
    uint32_t ip = 0;
    tavrin_host::lan_host_record h;
    // Four arguments are the form's name, IP and one pair. A fifth passes here, and apply_fields()
    // refuses it as a field without a value.
    if (args.size() < 4)
        return tool::usage_error("hosts", "set needs IP FIELD VALUE...");
    if (!lan_text::parse_ipv4(args[1], &ip))
        return tool::usage_error("hosts", "'" + args[1] + "' is not an IPv4 address");
    if (!tavrin_host::lan_host(ip, &h)) {
        std::fprintf(stderr, "tavrin hosts set: no host at %s\n", args[1].c_str());
        return 1;
    }
    if (!apply_fields(args, 2, &h))
        return 2;
    const uint32_t mark = tavrin_host::loop_mark();
    const int r = tavrin_host::lan_host_update(h);
    if (r != 0) {
        std::fprintf(stderr, "tavrin hosts set: %s\n", r == -2 ? taken_by(h, ip).c_str() : why(r));
        return 1;
    }
    tool::let_daemon_take_posted(mark);
    std::printf("changed %s\n", described(h).c_str());
    return 0;
}

int remove(const tool::arg_list &args)
{
    uint32_t ip = 0;
    if (args.size() != 2)
        return tool::usage_error("hosts", "remove needs one IP");
    if (!lan_text::parse_ipv4(args[1], &ip))
        return tool::usage_error("hosts", "'" + args[1] + "' is not an IPv4 address");
    const uint32_t mark = tavrin_host::loop_mark();
    if (tavrin_host::lan_host_remove(ip) != 0) {
        std::fprintf(stderr, "tavrin hosts remove: no host at %s\n", args[1].c_str());
        return 1;
    }
    tool::let_daemon_take_posted(mark);
    // Echoes the address as typed, as no record was fetched that described() could print.
    std::printf("removed %s\n", args[1].c_str());
    return 0;
}

int run(const tool::arg_list &args)
{
    // The empty test comes first, so args[0] exists from here on. "list" with further arguments
    // matches no form and ends in the usage error.
    if (args.empty() || (args[0] == "list" && args.size() == 1)) {
        list();
        return 0;
    }
    if (args[0] == "add")
        return add(args);
    if (args[0] == "set")
        return set(args);
    if (args[0] == "remove")
        return remove(args);
    return tool::usage_error("hosts", "unknown form '" + args[0] + "' (list, add, set, remove)");
}

// Initialising this constant is what enters the command, before main() runs; nothing here reads
// its value.
const bool registered = tool::add({"hosts",
                                   "  hosts [list]                                      the LAN host table\n"
                                   "  hosts add NAME MAC IP KIND [FIELD VALUE]...       add a host (state 0x8 unless given); posts its event\n"
                                   "  hosts set IP FIELD VALUE...                       change a host; posts its event\n"
                                   "                                                    FIELD: name, mac, kind, state, aux, alive (0/1)\n"
                                   "  hosts remove IP                                   remove a host\n",
                                   run,
                                   "The simulated router's LAN host table, which the daemon's deny list and the\n"
                                   "library's host information read. KIND and state are the platform's numbers.\n"
                                   "A change returns once the daemon has taken its host event.\n"});

} // namespace
