// tavrin wisp: steers the simulated WISP service (wisp-sim) of the running
// system: WISP off and on, a failure for its next requests, the first state.
#include <cstdio>
#include <string>

#include "call_result.h"
#include "command.h"
#include "tavrin_ipc.h"
#include "sim/wisp_model.h"

namespace {

using tavrin_sim::wisp_model;

// The WISP service's controls (wisp_model.h).
const tool::result_meaning wisp_results[] = {
    {-1, "the WISP service refused the control or did not answer", WISP_PATH}, tool::results_end};

// Sends one control to the WISP service and turns its answer into the exit status. The request
// takes three integer arguments, so callers pass 0 for those a control does not use. `done` is
// printed only when the service answered 0.
int control(uint32_t command, uint32_t a1, uint32_t a2, uint32_t a3, const std::string &done)
{
    ipc_arg args[3] = {{IPC_KIND_INT, 4, a1}, {IPC_KIND_INT, 4, a2}, {IPC_KIND_INT, 4, a3}};
    const int result = qv_ipc(WISP_PATH, command, 3, &args[0], &args[1], &args[2]);
    if (result != 0)
        return tool::call_failed("wisp", result, wisp_results);
    std::printf("%s\n", done.c_str());
    return 0;
}

int run(const tool::arg_list &args)
{
    // times keeps its 1 when COUNT is left out, so a plain "fail RESULT" affects one request.
    long long result = 0, times = 1;
    if (args.empty() || (args.size() == 1 && args[0] == "show")) {
        // The uplink as `tavrin status wisp` shows it.
        const tool::subcommand_desc *status = tool::find<tool::run_fn>("status");
        // Runs the status subcommand through the registry with "wisp" as its only argument, so
        // both commands print the same and return the same exit status.
        return status->run({"wisp"});
    }
    if (args.size() == 1 && args[0] == "on")
        return control(wisp_model::CTL_ENABLE, 1, 0, 0, "WISP on (\"enable=1;;\" in " WISP_CONFIG_PATH ")");
    if (args.size() == 1 && args[0] == "off")
        return control(wisp_model::CTL_ENABLE, 0, 0, 0, "WISP off (\"enable=0;;\" in " WISP_CONFIG_PATH ")");
    if (args.size() == 1 && args[0] == "reset")
        return control(wisp_model::CTL_RESET, 0, 0, 0, "the WISP service is back to its first state: no network, WISP off");
    if ((args.size() == 2 || args.size() == 3) && args[0] == "fail") {
        std::string problem;
        // The order matters: COUNT is parsed only if RESULT was good and a third argument exists,
        // so problem describes the first bad value.
        if (!tool::parse_in_range("RESULT", args[1], tool::INT32_RANGE, &result, &problem) ||
            (args.size() == 3 && !tool::parse_in_range("COUNT", args[2], tool::COUNT_RANGE, &times, &problem)))
            return tool::usage_error("wisp", problem);
        // The first word names the request that is to fail, then come its result and the count. A
        // negative RESULT travels as its 32-bit pattern: "fail -1 2" sends 0xffffffff and 2. The
        // text for the user gets the signed value.
        return control(wisp_model::CTL_FAIL, WISP_CMD_SET, static_cast<uint32_t>(result), static_cast<uint32_t>(times),
                       tool::failure_text("the WISP service", static_cast<int>(result),
                                          static_cast<int>(times)));
    }
    return tool::usage_error("wisp", "expected show, on, off, reset or fail RESULT [COUNT]");
}

// The result table is handed over here as well as to call_failed, so the registered command and
// its error messages share one list of meanings.
const bool registered =
    tool::add({"wisp",
               "  wisp [show]                       the WISP uplink: WAN mode, address, network (tavrin status wisp)\n"
               "  wisp on|off                       switch WISP on or off in the WISP service\n"
               "  wisp fail RESULT [COUNT]          its next COUNT requests (default 1; 0 = every one) answer RESULT\n"
               "  wisp reset                        its first state: no upstream network, WISP off\n",
               run,
               "Steers the simulated WISP service (wisp-sim) through its controls.\n", wisp_results});

} // namespace
