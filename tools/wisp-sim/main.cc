// `wisp-sim`: the simulated WISP service as a process of its own. It serves
// the shared model on the service's socket until SIGTERM or SIGINT; the
// upstream network is kept in an owner-only state file, so a restart finds
// it again. It prints nothing of what it is handed.
//
//   wisp-sim [--state FILE]      (default /app/sim/wisp/state)
#include "sim/wisp_model.h"

int main(int argc, char **argv)
{
    using tavrin_sim::wisp_model;
    return tavrin_sim::service_main<wisp_model>(argc, argv, "wisp-sim", "--state", "FILE", wisp_model::DEFAULT_STATE);
}
