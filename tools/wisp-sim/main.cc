// `wisp-sim`: the simulated WISP service as a process of its own. It serves
// the shared model on the service's socket until SIGTERM or SIGINT; the
// upstream network is kept in an owner-only state file, so a restart finds
// it again. It prints nothing of what it is handed.
//
//   wisp-sim [--state FILE]      (default /app/sim/wisp/state)
#include <cstdio>
#include <cstring>
#include <string>

#include "service_program.h"
#include "wisp_model.h"

int main(int argc, char **argv)
{
    std::string state = tavrin_sim::wisp_model::DEFAULT_STATE;
    if (argc == 3 && std::strcmp(argv[1], "--state") == 0) {
        state = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: wisp-sim [--state FILE]\n");
        return 2;
    }
    tavrin_sim::wisp_model model(state);
    return tavrin_sim::serve_program("wisp-sim", WISP_PATH, tavrin_sim::wisp_model::serve, &model);
}
