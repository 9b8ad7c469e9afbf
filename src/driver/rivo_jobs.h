// One-shot jobs of the RIVO model: -B prints the predicted contact numbers
// of every residue (standard error), -D the distance-label distribution of
// every residue pair (standard output).  A file the model cannot use is
// reported and throws ExitRequest{1}; otherwise the caller ends the run with
// status 0.
#pragma once

void runContactNumberJob();
void runDistanceDistributionJob();
