// The RIVO local model-file reader: header, size checks, weights and the
// labels they make active.
#include <sstream>

#include "fuzz_support.h"
#include "rivo_input.h"
#include "rivo_local.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(fuzz_support::text(data, size));
    fuzz_support::QuietStreams quiet;
    RIVOLocal model;
    try {
        model.readModel(in, "modelQVXo1SS.dat");
    } catch (const RivoInputError&) {
        return 0;
    }
    // A model that loads has its 100 labels, the weights its sizes imply
    // and active labels that are labels, each once.
    if (model.num_states != kLocalLabels || static_cast<long long>(model.weights.size()) != model.num_params)
        __builtin_trap();
    model.activeStates.internal_order();
    for (int n = 0; n < model.activeCount(); ++n) {
        const int label = model.activeStates.values.data[n];
        if (label < 0 || label >= kLocalLabels || (n > 0 && label <= model.activeStates.values.data[n - 1]))
            __builtin_trap();
    }
    return 0;
}
