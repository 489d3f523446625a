// `wireless-service`: the platform's wireless service on hostapd (see
// wireless_service.h), until SIGTERM or SIGINT (exit status 0).
//
//   wireless-service [--config FILE]
#include "service_loop.h"
#include "wireless_service.h"

namespace {

tavrin_linux::linux_config g_config; // its radio section is the settings
radio::wireless_service g_service;

} // namespace

int main(int argc, char **argv)
{
    if (!radio::program_settings(argc, argv, "wireless-service", &g_config))
        return 2;
    radio::wireless_start(&g_service, &g_config.radio);
    const radio::service_program program = {"wireless-service", g_config.radio.wireless_socket,
                                            radio::wireless_request, radio::wireless_tick,
                                            radio::wireless_stop, &g_service, 1000};
    return radio::run_service(program);
}
