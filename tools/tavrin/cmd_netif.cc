// tavrin if: the simulated router's interface records, by number and name.
#include <cstdio>

#include "command.h"
#include "lan_text.h"
#include "system_check.h"
#include "tavrin_host_lan.h"

namespace {

// Lists, creates, changes and removes interface records of the simulated router. set starts from
// the stored record of that name, or from a new one numbered by next_number, applies the field
// pairs to its local copy and stores it with a single interface_set call, so a bad field leaves
// the table as it was. A gateway of 0 stands for none, both when set writes it and when a record
// is printed.
void list()
{
    tool::note_when_no_system("tavrin if");
    std::printf("%-3s %-15s %-17s %-15s %s\n", "NO", "NAME", "MAC", "GATEWAY", "INFO");
    for (const auto &i : tavrin_host::interfaces())
        std::printf("%-3d %-15s %-17s %-15s 0x%x 0x%x 0x%x 0x%x\n", i.number, i.name.c_str(),
                    lan_text::mac(i.record.mac).c_str(),
                    i.record.gateway ? lan_text::ipv4(i.record.gateway).c_str() : "none", i.record.info[0],
                    i.record.info[1], i.record.info[2], i.record.info[3]);
}

// Gives one more than the highest number in use, or 1 for an empty table. Gaps are not filled:
// with 1, 2 and 7 the answer is 8.
int next_number()
{
    int n = 1;
    for (const auto &i : tavrin_host::interfaces())
        if (i.number >= n)
            n = i.number + 1;
    return n;
}

// On failure the words already read stay in info; set then returns without storing the record.
bool parse_info(const std::string &text, uint32_t info[4], std::string *problem)
{
    size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        const size_t comma = text.find(',', at);
        // The first three words must be followed by a comma and the fourth must not: "1,2,3" fails
        // at k = 2 and "1,2,3,4,5" at k = 3.
        if ((k < 3) != (comma != std::string::npos)) {
            *problem = "info: '" + text + "' is not four words A,B,C,D";
            return false;
        }
        // For the fourth word comma is npos, so the length passed is huge and substr stops at the
        // end of the text.
        long long w = 0;
        if (!tool::parse_in_range("info word " + std::to_string(k + 1), text.substr(at, comma - at),
                                  tool::UINT32_RANGE, &w, problem))
            return false;
        info[k] = static_cast<uint32_t>(w);
        at = comma + 1;
    }
    return true;
}

std::string described(const tavrin_host::net_interface &i)
{
    // Four words of eight hex digits make 49 characters with their labels, so 64 is enough.
    char info[64];
    std::snprintf(info, sizeof info, " info 0x%x,0x%x,0x%x,0x%x", i.record.info[0], i.record.info[1], i.record.info[2],
                  i.record.info[3]);
    return i.name + ": number " + std::to_string(i.number) + ", mac " + lan_text::mac(i.record.mac) + ", gateway " +
           (i.record.gateway ? lan_text::ipv4(i.record.gateway) : "none") + "," + info;
}

// if set NAME [number N] [gw ADDR|none] [mac MAC] [info A,B,C,D]
int set(const tool::arg_list &args)
{
    // set and NAME are two words and each pair adds two, so a complete line has an even count.
    // NAME alone is accepted too.
    if (args.size() < 2 || args.size() % 2)
        return tool::usage_error("if", "set needs NAME [FIELD VALUE]...");
    tavrin_host::net_interface i;
    if (!tavrin_host::interface_by_name(args[1], &i)) {
        i.number = next_number();
        i.name = args[1];
    }
    for (size_t k = 2; k + 1 < args.size(); k += 2) {
        const std::string &field = args[k], &value = args[k + 1];
        long long n = 0;
        std::string problem;
        bool ok = false;
        if (field == "number") {
            ok = tool::parse_in_range("number", value, {1, 999}, &n, &problem);
            if (ok)
                i.number = static_cast<int>(n);
        } else if (field == "gw") {
            // For none, the comma expression stores 0 and yields true. The message is filled in
            // even on success, but it is read only when ok is false.
            ok = value == "none" ? (i.record.gateway = 0, true) : lan_text::parse_ipv4(value, &i.record.gateway);
            problem = "gw: '" + value + "' is neither an IPv4 address nor none";
        } else if (field == "mac") {
            ok = lan_text::parse_mac(value, i.record.mac);
            problem = "mac: '" + value + "' is not a hardware address aa:bb:cc:dd:ee:ff";
        } else if (field == "info") {
            ok = parse_info(value, i.record.info, &problem);
        } else {
            problem = "'" + field + "' is no field (number N, gw ADDR|none, mac MAC, info A,B,C,D)";
        }
        if (!ok)
            return tool::usage_error("if", problem);
    }
    const int r = tavrin_host::interface_set(i);
    if (r != 0) {
        std::fprintf(stderr, "tavrin if set: %s\n", r == -1 ? "a name is 1 to 15 bytes" : "no room for another interface");
        return 1;
    }
    std::printf("%s\n", described(i).c_str());
    return 0;
}

int run(const tool::arg_list &args)
{
    if (args.empty() || (args.size() == 1 && args[0] == "list")) {
        list();
        return 0;
    }
    if (args[0] == "set")
        return set(args);
    if (args[0] == "remove" && args.size() == 2) {
        tavrin_host::net_interface i;
        // Records are removed by number, so the name is looked up first; the || makes sure
        // i.number is read only after the lookup has filled i.
        if (!tavrin_host::interface_by_name(args[1], &i) || tavrin_host::interface_remove(i.number) != 0) {
            std::fprintf(stderr, "tavrin if remove: no interface '%s'\n", args[1].c_str());
            return 1;
        }
        std::printf("removed %s\n", args[1].c_str());
        return 0;
    }
    return tool::usage_error("if", "expected list, set NAME ... or remove NAME");
}

const bool registered = tool::add({"if",
                                   "  if [list]                                         the interface records\n"
                                   "  if set NAME [number N] [gw ADDR|none] [mac MAC] [info A,B,C,D]   create or change one\n"
                                   "  if remove NAME                                    remove one\n",
                                   run,
                                   "The simulated router's interface records (qv_get_if, qv_ifname2if): number, name,\n"
                                   "hardware address, gateway and four info words.\n"});

} // namespace
