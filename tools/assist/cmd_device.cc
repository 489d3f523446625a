// Device and host information: hosts [COUNT] and dev-info.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assist.h"
#include "command.h"
#include "lan_text.h"
#include "system_check.h"

namespace {

using tool::assist_call;
using get_hosts_fn = int (*)(ass_host_info *, int);
using get_device_fn = int (*)(ass_dev_info *);

// A name from a LAN client, control bytes shown as \xNN.
std::string shown(const char *field, size_t size) { return lan_text::escaped(tool::field_text(field, size)); }

// An uplink's mask (info_a) or gateway (info_b), an IPv4 word in network
// order: dotted in the text form, the number itself in JSON.
void address(tool::output_sink &out, const char *name, uint32_t word, const char *meaning = nullptr)
{
    if (out.json()) {
        out.number(name, word);
        return;
    }
    // The text form says what the word is: the record's names do not.
    const std::string dotted = lan_text::ipv4(word) + (meaning ? std::string(" (") + meaning + ")" : "");
    out.text(name, dotted.c_str(), dotted.size());
}

int hosts(tool::call_context &ctx, const tool::arg_list &args)
{
    // Without an argument the whole ASS_HOST_INFO_MAX is asked for. parse_in_range overwrites this
    // only when a COUNT is given, so the default needs no branch of its own.
    long long count = ASS_HOST_INFO_MAX;
    std::string problem;
    if (args.size() > 1)
        return tool::usage_error("hosts", "at most a count expected");
    // Counts of 0 or less go to the library, to show its own answer.
    if (args.size() == 1 && !tool::parse_in_range("COUNT", args[0], {-1000, 1000}, &count, &problem))
        return tool::usage_error("hosts", problem);
    // The arguments are checked before the library is looked up, so a mistyped COUNT is reported
    // as a usage error even where the library can't be loaded.
    auto get = ctx.fn<get_hosts_fn>("get_ass_host_info");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    tool::note_when_no_system("assist hosts", "the host platform answers from its stored state");
    // A count of 0 or less still gets one record, so the library receives a real buffer together
    // with the count as typed: COUNT -5 allocates one record and passes -5.
    std::vector<ass_host_info> records(static_cast<size_t>(count > 0 ? count : 1));
    std::memset(records.data(), 0, records.size() * sizeof records[0]);
    const int result = get(records.data(), static_cast<int>(count));
    tool::output_sink &out = *ctx.out;
    // The heading is printed just when at least one row follows; an empty or failed answer leaves
    // the result line alone.
    if (!out.json() && result > 0)
        std::printf("%-32s %-6s %-17s %-15s %-5s %s\n", "NAME", "KIND", "MAC", "IP", "FLAGS", "AUX");
    // Both bounds matter: a negative result gives no pass at all, and a result above the buffer's
    // size stops at its last record. With COUNT 3 and a result of 5, three rows are printed and
    // the result line still says 5.
    for (int i = 0; i < result && i < static_cast<int>(records.size()); ++i) {
        const ass_host_info &h = records[static_cast<size_t>(i)];
        const std::string m = lan_text::mac(h.mac), ip = lan_text::ipv4(h.ip);
        if (!out.json()) {
            // The two flags are printed without a gap, so flag4 1 and flag5 0 read as 10. Two
            // digits and four spaces fill the six columns of the FLAGS heading, which keeps AUX
            // aligned while each flag is one digit.
            std::printf("%-32s %-6s %-17s %-15s %u%u    %u\n", shown(h.name, sizeof h.name).c_str(),
                        tool::field_text(h.dev_type, sizeof h.dev_type).c_str(), m.c_str(), ip.c_str(), h.flag4,
                        h.flag5, h.aux);
            continue;
        }
        // In JSON the name goes to the sink as the raw field with its size, not through shown(),
        // whose \xNN form belongs to the text table.
        out.begin_record();
        out.text("name", h.name, sizeof h.name);
        out.text("dev_type", h.dev_type, sizeof h.dev_type);
        out.text("mac", m.c_str(), m.size());
        out.text("ip", ip.c_str(), ip.size());
        out.number("flag4", h.flag4);
        out.number("flag5", h.flag5);
        out.number("aux", h.aux);
        out.end_record();
    }
    out.result(result);
    return tool::status_of(result);
}

int dev_info(tool::call_context &ctx, const tool::arg_list &args)
{
    if (!args.empty())
        return tool::usage_error("dev-info", "takes no arguments");
    auto get = ctx.fn<get_device_fn>("get_ass_dev_info");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    tool::note_when_no_system("assist dev-info", "the host platform answers from its stored state");
    ass_dev_info info;
    std::memset(&info, 0, sizeof info);
    const int result = get(&info);
    tool::output_sink &out = *ctx.out;
    if (result == 0) {
        const std::string m = lan_text::mac(info.if2_mac);
        out.begin_record();
        out.number("addr_valid", info.addr_valid);
        out.text("wan1_addr", reinterpret_cast<const char *>(info.wan1_addr), sizeof info.wan1_addr);
        address(out, "wan1_info_a", info.wan1_info_a, "its mask");
        address(out, "wan1_info_b", info.wan1_info_b, "its gateway");
        out.text("wisp_addr", reinterpret_cast<const char *>(info.wisp_addr), sizeof info.wisp_addr);
        address(out, "wisp_info_a", info.wisp_info_a, "its mask");
        address(out, "wisp_info_b", info.wisp_info_b, "its gateway");
        for (int i = 0; i < 4; ++i) {
            const std::string name = "if1_info_" + std::to_string(i);
            if (out.json()) {
                out.number(name.c_str(), info.if1_info[i]);
            } else {
                const std::string word = std::to_string(info.if1_info[i]) + " (interface 1's word " + std::to_string(i) +
                                         ", as the platform gives it)";
                out.text(name.c_str(), word.c_str(), word.size());
            }
        }
        out.text("version", info.version, sizeof info.version);
        out.text("model", info.model, sizeof info.model);
        out.text("if2_mac", m.c_str(), m.size());
        out.end_record();
    }
    out.result(result);
    return tool::status_of(result);
}

// The initializer does the registering: tool::add runs during static initialization, and the bool
// exists to give it a place to run. Within this file hosts is added before dev-info because
// initialization follows the order of definition.
const bool hosts_registered = tool::add({"hosts", "  hosts [COUNT]                 LAN hosts alive now (a table)\n", hosts,
                                         "Prints at most COUNT (default 256) of the LAN hosts the router counts as\n"
                                         "alive, in the platform's order; the result is their number.\n",
                                         tool::results_of(assist_call::get_ass_host_info)});
const bool dev_registered = tool::add({"dev-info", "  dev-info                      the router's description\n", dev_info,
                                       "Prints the uplinks' addresses (each with its mask, info_a, and gateway,\n"
                                       "info_b: dotted in the text form, the numbers as the record holds them in\n"
                                       "JSON), the interfaces' words and hardware address, the firmware version and\n"
                                       "the update model.\n",
                                       tool::results_of(assist_call::get_ass_dev_info)});

} // namespace
