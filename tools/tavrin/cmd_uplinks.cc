// tavrin wan and tavrin device: the simulated router's uplinks and its
// description texts.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "lan_text.h"
#include "system_check.h"
#include "tavrin_host_lan.h"
#include "text_escape.h"

namespace {

// Prints one line for an uplink, or "none" when it has no address record. Both the plain listing
// and set_addr() use it, the latter to show what was actually stored.
void show_uplink(const char *name)
{
    ifip_info info;
    if (!tavrin_host::uplink(name, &info)) {
        std::printf("%-5s none\n", name);
        return;
    }
    // The address is kept in the record as text, so it is read within its field's size and
    // escaped. Mask and gateway are numbers and are formatted here.
    std::printf("%-5s %s mask %s gateway %s\n", name,
                lan_text::escaped(tool::field_text(info.addr, sizeof info.addr)).c_str(),
                lan_text::ipv4(info.mask).c_str(), lan_text::ipv4(info.gateway).c_str());
}

// wan addr NAME ADDR [MASK [GATEWAY]] | wan addr NAME none
int set_addr(const tool::arg_list &args)
{
    // args[0] is "addr" itself, so 3 to 5 arguments mean a name and one to three addresses. The
    // size test comes first because args[1] may not exist.
    if (args.size() < 3 || args.size() > 5 || (args[1] != "WAN1" && args[1] != "WISP"))
        return tool::usage_error("wan", "addr needs WAN1|WISP ADDR [MASK [GATEWAY]] or WAN1|WISP none");
    // "none" removes the record only when it stands alone. With a mask after it, the word is
    // parsed as ADDR and rejected.
    if (args[2] == "none" && args.size() == 3) {
        if (tavrin_host::uplink_set(args[1], nullptr) == 0) {
            std::printf("%s: no address\n", args[1].c_str());
            return 0;
        }
        std::fprintf(stderr, "tavrin wan: could not remove the address of %s\n", args[1].c_str());
        return 1;
    }
    ifip_info info;
    // A mask or gateway that is not given stays 0 from this zeroing, as the loop below writes only
    // the words that were typed.
    std::memset(&info, 0, sizeof info);
    uint32_t addr = 0;
    const char *const names[] = {"ADDR", "MASK", "GATEWAY"};
    // Runs parallel to names: args[2] goes to ADDR, args[3] to MASK and args[4] to GATEWAY. The
    // limit of 5 arguments keeps k - 2 at 2 or below. ADDR goes to a local number because the
    // record holds that one as text.
    uint32_t *const words[] = {&addr, &info.mask, &info.gateway};
    for (size_t k = 2; k < args.size(); ++k)
        if (!lan_text::parse_ipv4(args[k], words[k - 2]))
            return tool::usage_error("wan", std::string(names[k - 2]) + ": '" + args[k] + "' is not an IPv4 address");
    // The text is made anew from the parsed number, so the record gets the tool's own dotted form
    // and not what was typed.
    std::snprintf(info.addr, sizeof info.addr, "%s", lan_text::ipv4(addr).c_str());
    if (tavrin_host::uplink_set(args[1], &info) != 0) {
        std::fprintf(stderr, "tavrin wan: could not set the address of %s\n", args[1].c_str());
        return 1;
    }
    show_uplink(args[1].c_str());
    return 0;
}

int wan(const tool::arg_list &args)
{
    if (args.empty()) {
        tool::note_when_no_system("tavrin wan");
        std::printf("mode  %d\n", tavrin_host::wan_mode());
        show_uplink("WAN1");
        show_uplink("WISP");
        return 0;
    }
    // Wide enough for the parser's output; the range check on 2 to 3 has passed before the value
    // is narrowed to int.
    long long mode = 0;
    std::string problem;
    if (args[0] == "mode" && args.size() == 2) {
        // The system knows two modes; any other reads as "not the WAN port".
        if (!tool::parse_in_range("mode", args[1], {2, 3}, &mode, &problem))
            return tool::usage_error("wan", problem + " (2 WISP, 3 WAN port)");
        tavrin_host::wan_set_mode(static_cast<int>(mode));
        // Reads the mode back instead of repeating the argument, so the line shows what the system
        // now holds.
        std::printf("mode  %d\n", tavrin_host::wan_mode());
        return 0;
    }
    if (args[0] == "addr")
        return set_addr(args);
    return tool::usage_error("wan", "expected nothing, mode 2|3 or addr NAME ...");
}

int device(const tool::arg_list &args)
{
    if (args.empty()) {
        tool::note_when_no_system("tavrin device");
        std::printf("version %s\nmodel   %s\n", lan_text::escaped(tavrin_host::device_version()).c_str(),
                    lan_text::escaped(tavrin_host::update_model()).c_str());
        return 0;
    }
    if (args.size() == 2 && (args[0] == "version" || args[0] == "model")) {
        const int r = args[0] == "version" ? tavrin_host::device_set_version(args[1])
                                           : tavrin_host::device_set_model(args[1]);
        if (r != 0) {
            std::fprintf(stderr, "tavrin device: a %s is at most 127 bytes\n", args[0].c_str());
            return 1;
        }
        // The padding to 7 lines "model" up with "version", matching the two lines printed when no
        // argument is given.
        std::printf("%-7s %s\n", args[0].c_str(), lan_text::escaped(args[1]).c_str());
        return 0;
    }
    return tool::usage_error("device", "expected nothing, version TEXT or model TEXT");
}

// Registered at program start through the initializer, like the device command below; each has its
// own entry, so the two commands of this file are found separately.
const bool wan_registered = tool::add({"wan",
                                       "  wan                                               WAN mode and the uplinks' addresses\n"
                                       "  wan mode 2|3                                      the WAN mode (3 = WAN port, 2 = WISP)\n"
                                       "  wan addr WAN1|WISP ADDR [MASK [GATEWAY]] | none   an uplink's address record\n",
                                       wan,
                                       "The simulated router's WAN mode and the address records of its uplinks \"WAN1\" and\n"
                                       "\"WISP\" (get_wan_config, get_ifip_by_uiname).\n"});
const bool device_registered = tool::add({"device",
                                          "  device [version TEXT | model TEXT]                firmware version and update model\n", device,
                                          "The simulated router's firmware version and update model texts (at most 127 bytes).\n"});

} // namespace
