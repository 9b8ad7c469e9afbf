// One-shot jobs of the RIVO model (-B contact numbers, -D distance-bin
// distributions).  Both end the run with status 0.
#pragma once

void runContactNumberJob();
void runDistanceDistributionJob();
