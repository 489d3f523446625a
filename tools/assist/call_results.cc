#include "call_results.h"

#include <map>
#include <vector>

#include "orvane/orvane_ipc.h"
#include "services/ap_timer_table.h"
#include "services/wisp.h"
#include "services/wl_ssid_service.h"

namespace tool {
namespace {

#define NO_PEER nullptr

struct listed_result {
    assist_call call;
    tool::result_meaning meaning;
};

const listed_result LISTED[] = {
#define ASSIST_CALL(call)
#define ASSIST_RESULT(call, name, code, meaning, peer) {assist_call::call, {code, meaning, peer}},
#include "assist_calls.def"
#undef ASSIST_CALL
#undef ASSIST_RESULT
};

} // namespace

const tool::result_meaning *results_of(assist_call call)
{
    // Made on first use, which may be a subcommand's registration.
    static const std::map<assist_call, std::vector<tool::result_meaning>> tables = [] {
        std::map<assist_call, std::vector<tool::result_meaning>> t;
        for (const listed_result &r : LISTED)
            t[r.call].push_back(r.meaning);
        for (auto &entry : t)
            entry.second.push_back(tool::results_end);
        return t;
    }();
    // A call without listed results gets a table holding only the end mark, never null.
    static const tool::result_meaning none[] = {tool::results_end};
    const auto it = tables.find(call);
    return it == tables.end() ? none : it->second.data();
}

} // namespace tool
