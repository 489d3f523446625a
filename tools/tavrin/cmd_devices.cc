// tavrin devices: the records the simulated device service got, and the
// result it answers.
#include <cstdio>

#include "call_result.h"
#include "command.h"
#include "sim/service_model.h"
#include "system_check.h"
#include "services/device_service.h"
#include "tavrin_host_system.h"
#include "tavrin_ipc.h"

namespace {

// The device service's fail switch chooses its answer (device_model.h).
constexpr uint32_t CTL_ANSWER = tavrin_sim::service_model::CTL_FAIL;
constexpr uint32_t CTL_RESET = tavrin_sim::service_model::CTL_RESET;

// The first number counts the records received, the second those still held and listed below, so
// the total can be the larger one.
int show()
{
    tool::note_when_no_system("tavrin devices");
    const auto records = tavrin_host::device_records();
    std::printf("records: %u received, latest %zu:\n", tavrin_host::device_records_total(), records.size());
    for (const auto &r : records)
        std::printf("  %02x:%02x:%02x:%02x:%02x:%02x %d %d\n", r.mac[0], r.mac[1], r.mac[2], r.mac[3], r.mac[4],
                    r.mac[5], r.info_a, r.info_b);
    return 0;
}

// The device service's controls (device_model.h).
const tool::result_meaning device_results[] = {
    {-1, "the device service refused the control or did not answer", DEVICES_PATH}, tool::results_end};

// Sends one control with three 4-byte integers and waits for its result. The caller words the
// success message in advance, but it is printed only when the service answers 0; any other result
// is explained from device_results and exits 1.
int control(uint32_t command, uint32_t a, uint32_t b, uint32_t c, const std::string &done)
{
    ipc_arg a1{IPC_KIND_INT, 4, a}, a2{IPC_KIND_INT, 4, b}, a3{IPC_KIND_INT, 4, c};
    const int result = qv_ipc(DEVICES_PATH, command, 3, &a1, &a2, &a3);
    if (result != 0)
        return tool::call_failed("devices", result, device_results);
    std::printf("%s\n", done.c_str());
    return 0;
}

// The argument count is checked before any number is parsed, so "answer" without a result or with
// too many arguments ends in the usage error at the bottom.
int run(const tool::arg_list &args)
{
    long long result = 0, times = 1;
    std::string problem;
    if (args.empty())
        return show();
    if (args[0] == "answer" && (args.size() == 2 || args.size() == 3)) {
        // Both numbers are checked before the casts below narrow them to 32 bits. Without COUNT,
        // times stays 1, which means the next record alone.
        if (!tool::parse_in_range("RESULT", args[1], tool::INT32_RANGE, &result, &problem) ||
            (args.size() == 3 && !tool::parse_in_range("COUNT", args[2], tool::COUNT_RANGE, &times, &problem)))
            return tool::usage_error("devices", problem);
        // Words the count as the service applies it: 0 is lasting, 1 is a single record, and 3
        // gives "the next 3 device records".
        const std::string when = times == 0   ? "every device record until answered 0 again"
                                 : times == 1 ? "the next device record"
                                              : "the next " + std::to_string(times) + " device records";
        // The arguments are the command whose answer changes, the answer and the count. A negative
        // answer travels as its 32-bit pattern, so -1 is sent as 0xffffffff.
        return control(CTL_ANSWER, DEVICE_CMD_T5_INFO, static_cast<uint32_t>(result), static_cast<uint32_t>(times),
                       "the device service answers " + std::to_string(result) + " to " + when);
    }
    // The control needs no values, yet three zeros go along because control() sends the same three
    // arguments for both commands.
    if (args.size() == 1 && args[0] == "reset")
        return control(CTL_RESET, 0, 0, 0, "the device service is back to its first state");
    return tool::usage_error("devices", "expected nothing, answer RESULT [COUNT] or reset");
}

const bool registered = tool::add(
    {"devices",
     "  devices                                           the device records the device service got\n"
     "  devices answer RESULT [COUNT]                     its next COUNT answers (default 1, 0 = every one)\n"
     "  devices reset\n",
     run,
     "Lists the latest records the simulated device service (device-sim) got, chooses\n"
     "its next answers to the device record, or sets it back to its first state.\n",
     device_results});

} // namespace
