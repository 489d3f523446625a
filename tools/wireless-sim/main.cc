// `wireless-sim`: the simulated wireless service as a process of its own. It
// serves the shared model at the wireless service's socket until SIGTERM or
// SIGINT (exit status 0); its blocks are kept in files, so a restart finds
// them again.
//
//   wireless-sim [--dir DIR]     (default /app/sim/wireless)
#include <cstdio>
#include <cstring>
#include <string>

#include "service_program.h"
#include "wireless_model.h"

int main(int argc, char **argv)
{
    std::string dir = tavrin_sim::wireless_model::DEFAULT_DIR;
    if (argc == 3 && std::strcmp(argv[1], "--dir") == 0) {
        dir = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: wireless-sim [--dir DIR]\n");
        return 2;
    }
    tavrin_sim::wireless_model model(dir);
    return tavrin_sim::serve_program("wireless-sim", tavrin_host::service_path(1), tavrin_sim::wireless_model::serve,
                                     &model);
}
