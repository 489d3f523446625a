// `wisp-service`: the platform's WISP service on wpa_supplicant (see
// wisp_service.h), until SIGTERM or SIGINT (exit status 0).
//
//   wisp-service [--config FILE]
#include "service_loop.h"
#include "wisp_service.h"

namespace {

tavrin_linux::linux_config g_config; // its radio section is the settings
radio::wisp_service g_service;

} // namespace

int main(int argc, char **argv)
{
    if (!radio::program_settings(argc, argv, "wisp-service", &g_config))
        return 2;
    radio::wisp_start(&g_service, &g_config.radio);
    const radio::service_program program = {"wisp-service", WISP_PATH, radio::wisp_request, radio::wisp_tick,
                                            radio::wisp_stop, &g_service, 1000};
    return radio::run_service(program);
}
