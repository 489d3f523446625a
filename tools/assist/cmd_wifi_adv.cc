// Advanced radio settings: get-adv, get-adv-all, set-adv.
#include <cstring>

#include "assist.h"
#include "bands.h"
#include "command.h"
#include "option_table.h"
#include "wifi_names.h"

namespace {

using tool::assist_call;
using get_by_mode_fn = int (*)(ass_wifi_adv_conf *, const char *);
using get_all_fn = int (*)(ass_wifi_adv_conf *, int);
using set_fn = int (*)(const ass_wifi_adv_conf *);

void print(tool::output_sink &out, const ass_wifi_adv_conf &c)
{
    out.begin_record();
    out.text("band", c.band, sizeof c.band);
    out.number("channel", c.channel);
    out.number("aux_value", c.aux_value);
    out.text("bandwidth", c.bandwidth, sizeof c.bandwidth);
    out.end_record();
}

int get_adv(tool::call_context &ctx, const tool::arg_list &args)
{
    if (args.size() != 1)
        return tool::usage_error("get-adv", "one band expected");
    auto get = ctx.fn<get_by_mode_fn>("get_ass_wifi_adv_conf_by_mode");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    ass_wifi_adv_conf conf;
    std::memset(&conf, 0, sizeof conf);
    const int result = get(&conf, args[0].c_str());
    if (result == 0)
        print(*ctx.out, conf);
    ctx.out->result(result);
    return tool::status_of(result);
}

int get_adv_all(tool::call_context &ctx, const tool::arg_list &args)
{
    long long count = 2;
    std::string problem;
    if (args.size() > 1)
        return tool::usage_error("get-adv-all", "at most a count expected");
    // Counts of 0 or less go to the library, to show its own answer.
    if (args.size() == 1 && !tool::parse_in_range("COUNT", args[0], {-1000, 1000}, &count, &problem))
        return tool::usage_error("get-adv-all", problem);
    auto get = ctx.fn<get_all_fn>("get_all_ass_wifi_adv_conf");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    // Room for `count` records (at least one, so a count of 0 or less still
    // passes a real buffer and shows the function's own answer).
    std::vector<ass_wifi_adv_conf> records(static_cast<size_t>(count > 0 ? count : 1));
    std::memset(records.data(), 0, records.size() * sizeof records[0]);
    const int result = get(records.data(), static_cast<int>(count));
    for (int i = 0; i < result && i < static_cast<int>(records.size()); ++i)
        print(*ctx.out, records[static_cast<size_t>(i)]);
    ctx.out->result(result);
    return tool::status_of(result);
}

// The set-adv options. The radio keeps the channel in one byte, so the
// range here is only the first check: the band's channels come next.
const tool::option_row SET_OPTIONS[] = {
    {"--channel", tool::option_kind::number, "N", TOOL_FIELD(ass_wifi_adv_conf, channel), tool::BYTE_RANGE},
    {"--bandwidth", tool::option_kind::choice, nullptr, TOOL_FIELD(ass_wifi_adv_conf, bandwidth), {}, tool::RADIO_BANDWIDTHS},
    {"--aux", tool::option_kind::number, "N", TOOL_FIELD(ass_wifi_adv_conf, aux_value), tool::UINT32_RANGE},
    {nullptr}};

std::string stored_text(const ass_wifi_adv_conf &c)
{
    return "channel " + std::to_string(c.channel) + (c.channel == 0 ? " (automatic)" : "") + ", bandwidth " +
           tool::field_text(c.bandwidth, sizeof c.bandwidth);
}

// Reads the band's current record as the app does, changes the fields
// given, writes it back and says what the band then holds.
int set_adv(tool::call_context &ctx, const tool::arg_list &args)
{
    if (args.empty())
        return tool::usage_error("set-adv", "a band expected");
    ass_wifi_adv_conf conf;
    std::memset(&conf, 0, sizeof conf);
    if (!tool::put_field(conf.band, sizeof conf.band, args[0]))
        return tool::usage_error("set-adv", "band text too long");
    tool::option_set options(SET_OPTIONS);
    std::string problem;
    if (!options.parse(args, 1, &problem))
        return tool::usage_error("set-adv", problem);
    int band = 0;
    const tool::option_given *channel = options.get("--channel");
    if (channel && tool::parse_band(args[0], &band) && !tool::channel_of_band(band, channel->number))
        return tool::usage_error("set-adv", "--channel: " + channel->text + " is no channel of " +
                                                tool::band_name(band) + " (" + tool::band_channels(band) + ")");
    auto get = ctx.fn<get_by_mode_fn>("get_ass_wifi_adv_conf_by_mode");
    auto set = ctx.fn<set_fn>("set_ass_wifi_adv_conf");
    if (!get || !set)
        return tool::EXIT_NO_LIBRARY;
    // A failed read leaves the record as the options make it; the write
    // then reports its own code.
    get(&conf, args[0].c_str());
    options.apply(&conf);
    const int result = set(&conf);
    if (result >= 0) {
        ass_wifi_adv_conf stored;
        std::memset(&stored, 0, sizeof stored);
        const int read = get(&stored, args[0].c_str());
        ctx.out->confirm(args[0] + ": " + (read == 0 ? stored_text(stored) : "written; reading it back failed (" + tool::result_line(read, tool::results_of(assist_call::get_ass_wifi_adv_conf_by_mode)) + ")"));
    }
    ctx.out->result(result);
    return tool::status_of(result);
}

const std::string SET_USAGE = "  set-adv BAND " + tool::option_usage(SET_OPTIONS, 16, 36, 96) + "\n";

const bool registered =
    tool::add({"get-adv", "  get-adv BAND                      BAND: 2.4G | 5G\n", get_adv,
               "Prints the band's channel, auxiliary value and bandwidth.\n", tool::results_of(assist_call::get_ass_wifi_adv_conf_by_mode)}) &&
    tool::add({"get-adv-all", "  get-adv-all [COUNT]               (default 2)\n", get_adv_all,
               "Prints the records of the available bands, at most COUNT; the result is their number.\n",
               tool::results_of(assist_call::get_all_ass_wifi_adv_conf)}) &&
    tool::add({"set-adv",
               SET_USAGE.c_str(), set_adv,
               "Reads the band's settings, changes the ones given, writes them back and prints\n"
               "what the band then holds. Channels: 2.4G 0 (automatic) and 1-14; 5G 0, 36-64,\n"
               "100-144 and 149-165 in steps of 4. --aux is taken but not stored.\n",
               tool::results_of(assist_call::set_ass_wifi_adv_conf)});

} // namespace
