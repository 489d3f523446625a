// `ap-timer-service`: the platform's AP timer service (see
// ap_timer_service.h), until SIGTERM or SIGINT (exit status 0).
//
//   ap-timer-service [--config FILE]
#include "ap_timer_service.h"
#include "service_loop.h"

namespace {

tavrin_linux::linux_config g_config; // its radio section is the settings
radio::ap_timer_service g_service;

} // namespace

int main(int argc, char **argv)
{
    if (!radio::program_settings(argc, argv, "ap-timer-service", &g_config))
        return 2;
    radio::ap_timer_start(&g_service, &g_config.radio);
    const radio::service_program program = {"ap-timer-service", AP_TIMER_PATH, radio::ap_timer_request,
                                            radio::ap_timer_tick, nullptr, &g_service, 1000};
    return radio::run_service(program);
}
