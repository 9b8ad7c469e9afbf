// Maxcluster score matrices cut into cluster lists.  The first line of the
// input is the centre file's content, the rest the matrix file.  The lists
// (res.L1, ...) are written into the working directory: the scratch
// directory.
#include "cluster_list.h"
#include "featuretools_fuzz.h"
#include "fuzz_support.h"
#include "score_matrix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string input = fuzz_support::text(data, size);
    const std::string::size_type cut = input.find('\n');
    const std::string centres = cut == std::string::npos ? input : input.substr(0, cut);
    const std::string matrix = cut == std::string::npos ? "" : input.substr(cut + 1);
    const std::string centreFile = featuretools_fuzz::writeInput("centres", centres + "\naa\n");
    const std::string matrixFile = featuretools_fuzz::writeInput("matrix", matrix);
    fuzz_support::WorkingDirectory scratch(fuzz_support::scratchDirectory());
    try {
        GenerateClusterList(matrixFile, centreFile, 0.4);
    } catch (const ScoreMatrixError&) {
        // An index outside 0..12999: the job ends with its message.
    }
    return 0;
}
