// The RIVO model-file reader: header sizes, their checks and the weights.
#include <sstream>

#include "fuzz_support.h"
#include "rivo_input.h"
#include "rivo_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(fuzz_support::text(data, size));
    fuzz_support::QuietStreams quiet;
    RIVO model;
    try {
        model.readModel(in, "model.dat");
    } catch (const RivoInputError&) {
        return 0;
    }
    // A model that loads has exactly the weights its sizes imply.
    const long long expected = static_cast<long long>(model.num_gates) * (model.num_gates2 + model.num_labels) +
                               static_cast<long long>(model.num_gates2) * model.dim_features;
    if (static_cast<long long>(model.weights.size()) != expected || model.num_labels != kRivoLabels) __builtin_trap();
    return 0;
}
