// The refinement segments of an alignment (-S file).
#include "driver_state.h"
#include "fuzz_support.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    resetDriverState();
    readRefinementSegments(fuzz_support::writeInput("aln.fasta", fuzz_support::text(data, size)));
    int previous = -1;
    for (const auto& segment : refine_segments) {
        // Maximal runs of '-', in order, inside the record.
        if (segment.first <= previous || segment.second < segment.first ||
            static_cast<size_t>(segment.second) >= size)
            __builtin_trap();
        previous = segment.second;
    }
    return 0;
}
