// The RIVO local label-file reader.
#include <sstream>

#include "fuzz_support.h"
#include "rivo_input.h"
#include "rivo_local.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(fuzz_support::text(data, size));
    fuzz_support::QuietStreams quiet;
    RIVOLocal model;
    model.num_states = kLocalLabels;
    try {
        model.readLabels(in, "qvx_label_SS_1.dat");
    } catch (const RivoInputError&) {
        return 0;
    }
    // More names than the model has labels are kept, with a warning; but
    // only as many as the file holds pairs (never more than it has bytes),
    // whatever count it states.
    if (model.labelNames.size() > size) __builtin_trap();
    // Every indexed name names a label of the table (a later pair with the
    // same index may have renamed it).
    for (const auto& entry : model.labelIndex)
        if (entry.second < 0 || static_cast<std::size_t>(entry.second) >= model.labelNames.size()) __builtin_trap();
    return 0;
}
