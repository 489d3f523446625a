// `wisp-service`: the platform's WISP service on wpa_supplicant (see
// wisp_service.h), until SIGTERM or SIGINT (exit status 0).
//
//   wisp-service [--settings FILE]
#include "service_loop.h"
#include "wisp_service.h"

namespace {

radio::radio_settings g_settings;
radio::wisp_service g_service;

} // namespace

int main(int argc, char **argv)
{
    if (!radio::program_settings(argc, argv, "wisp-service", &g_settings))
        return 2;
    radio::wisp_start(&g_service, &g_settings);
    const radio::service_program program = {"wisp-service", WISP_PATH, radio::wisp_request, radio::wisp_tick,
                                            radio::wisp_stop, &g_service, 1000};
    return radio::run_service(program);
}
