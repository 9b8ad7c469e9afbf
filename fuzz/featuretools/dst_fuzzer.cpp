// ".pdb.dst" distance files and "center_dist.dat" centre files.
#include "featuretools_fuzz.h"
#include "fuzz_support.h"
#include "sequence_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string path = featuretools_fuzz::writeInput("in.dst", fuzz_support::text(data, size));
    for (bool useResidue : {false, true}) {
        STR_VEC labels;
        seqfeat::ReadDistanceFile(path, labels, useResidue);
    }
    std::vector<seqfeat::vector3> centers;
    seqfeat::ReadCenterFile(path, centers);
    return 0;
}
