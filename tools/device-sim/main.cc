// `device-sim`: the simulated device service as a process of its own. It
// serves the shared model on the service's socket until SIGTERM or SIGINT;
// the records it got are kept in a file, so a restart finds them again.
//
//   device-sim [--store FILE]
#include <cstdio>
#include <cstring>
#include <string>

#include "device_model.h"
#include "service_program.h"

int main(int argc, char **argv)
{
    std::string store = tavrin_sim::DEVICE_STORE;
    if (argc == 3 && std::strcmp(argv[1], "--store") == 0) {
        store = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: device-sim [--store FILE]\n");
        return 2;
    }
    tavrin_sim::device_model model(store);
    return tavrin_sim::serve_program("device-sim", DEVICES_PATH, tavrin_sim::device_model::serve, &model);
}
