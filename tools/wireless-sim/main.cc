// `wireless-sim`: the simulated wireless service as a process of its own. It
// serves the shared model at the wireless service's socket until SIGTERM or
// SIGINT (exit status 0); its blocks are kept in files, so a restart finds
// them again.
//
//   wireless-sim [--dir DIR]     (default /app/sim/wireless)
#include "sim/wireless_model.h"

int main(int argc, char **argv)
{
    using tavrin_sim::wireless_model;
    return tavrin_sim::service_main<wireless_model>(argc, argv, "wireless-sim", "--dir", "DIR",
                                                    wireless_model::DEFAULT_DIR);
}
