/*
 * Picks at run time between the plain and AVX2 orientation loops, and writes the diagnostic for a
 * cosine outside -1 to 1.
 */
#include "orientation_terms.h"

#include "dfire_text.h"
#include "pair_scan.h"

namespace dfire_orientation {

void warnIfNoCosine(double c) {
    if (dfire_bins::notACosine(c)) vund::diagnostics() << vund::strprintf("Warning, error angle: %f\n", c);
}

bool supports(OrientationPath path) {
    // Every path but Avx2 runs on any machine.
    if (path != OrientationPath::Avx2) return true;
    return dfire_scan::processorHasAvx2();
}

OrientationPath fastestPath() {
    // Worked out once, on the first call; later calls return the same choice.
    static const OrientationPath fastest = supports(OrientationPath::Avx2) ? OrientationPath::Avx2 : OrientationPath::Plain;
    return fastest;
}

}  // namespace dfire_orientation
