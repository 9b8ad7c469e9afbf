// The secondary-structure prediction (-s x.ss2 reads x.horiz).
#include "driver_state.h"
#include "fuzz_support.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    // Driver state is global, and resetting it stops one input's prediction from leaking into the
    // next.
    resetDriverState();
    fuzz_support::writeInput("pred.horiz", fuzz_support::text(data, size));
    // The reader is given the .ss2 name but takes its content from the matching pred.horiz.
    readSSPrediction(fuzz_support::scratchPath("pred.ss2"));
    // Each confidence must be one digit, and the stored prediction can be no longer than the
    // input.
    for (int digit : mSSConfidenceSeq)
        if (digit < 0 || digit > 9) __builtin_trap();
    if (settings.ssPrediction.size() > size) __builtin_trap();
    return 0;
}
