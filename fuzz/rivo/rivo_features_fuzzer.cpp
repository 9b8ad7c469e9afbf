// The feature-file reader under a small fixed model, and for short
// proteins the whole prediction with its reports.
#include <sstream>

#include "fuzz_support.h"
#include "rivo_input.h"
#include "rivo_model.h"
#include "sequence.h"

namespace {
// window 3, 5 values per position, 2 + 3 gates, weights k / 97 - 0.5.
void setUp(RIVO& model) {
    model.num_labels = 12;
    model.num_gates = 2;
    model.num_gates2 = 3;
    model.window_size = 3;
    model.dim_one_pos = 5;
    // With 2 gates, window 3 and 5 values per position: 2 + 2*3*5 + 4 = 36 features.
    model.dim_features = 2 + 2 * 3 * 5 + 4;
    model.gate_link_start = 2 * 12;
    model.ifs = 2 * (3 + 12);
    // The weight count is 2*(3+12) = 30 plus 3*36 = 108, so 138 in all.
    model.num_params = model.ifs + 3 * model.dim_features;
    model.weights.resize(static_cast<std::size_t>(model.num_params));
    // Weights repeat every 97 and run from -0.5 up to 96/97 - 0.5, about 0.49.
    for (std::size_t k = 0; k < model.weights.size(); ++k) model.weights[k] = (k % 97) / 97.0 - 0.5;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(fuzz_support::text(data, size));
    fuzz_support::QuietStreams quiet;
    RIVO model;
    setUp(model);
    try {
        // A reader error ends the run, so the code below only sees a model whose features loaded.
        model.readFeatures(in, "f.pretag");
    } catch (const RivoInputError&) {
        return 0;
    }
    SEQUENCE& seq = *model.sequence;
    // The range and the mask cover every residue, so prediction considers the whole sequence.
    model.range_end = seq.seq_length;
    model.residue_mask.assign(static_cast<std::size_t>(seq.seq_length), 1);
    // Only sequences of up to 40 residues go through the full prediction.
    if (seq.seq_length <= 40) {
        for (int sub : {5, 6, 7, 0}) seq.PredictDistances(sub);
        for (int k = 0; k < seq.len_contact; ++k) {
            double sum = 0.0;
            const double* p = seq.labelProbabilities(k);
            for (int y = 0; y < 12; ++y) sum += p[y];
            // The 12 label probabilities of each contact must sum to 1 within 1e-6. The condition
            // is written negated so that a NaN sum also traps.
            if (!(sum > 0.999999 && sum < 1.000001)) __builtin_trap();
        }
    }
    return 0;
}
