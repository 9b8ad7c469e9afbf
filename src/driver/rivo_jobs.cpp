#include "rivo_jobs.h"

#include <iostream>

#include "driver_state.h"

// The RIVO potential is not part of this build yet: the jobs say so and end
// the run as they would after printing their tables.
void runContactNumberJob() {
    std::cerr << "RIVO potential not available: no contact numbers for " << additional_f << std::endl;
}

void runDistanceDistributionJob() {
    std::cerr << "RIVO potential not available: no distance distributions for " << additional_f << std::endl;
}
