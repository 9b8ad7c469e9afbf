// The "_local" feature-file reader through the whole loading of a small
// fixed local model, then path energies over ranges that run past the
// file, with labels taken from the input.
#include <cmath>
#include <fstream>
#include <sstream>

#include "fuzz_support.h"
#include "rivo_input.h"
#include "rivo_local.h"

namespace {
// window 3, 2 values per position, one gate; every fourth transition weight
// non-zero, so some labels take part and others do not.
void writeModel() {
    const int N = kLocalLabels, G = 1, D = 3 * 3 + 1;
    const int count = N * (N + 1) + N * G + G * D;
    std::ofstream model(fuzz_support::scratchPath("model.dat"));
    model << "num_params: " << count << "\nnum_gates: 1\nwindow_size: 3\ndim_features: " << D
          << "\nnum_labels: 100\ndim_one_pos: 3\nweights:\n";
    for (int k = 0; k < count; ++k) model << (k % 4 == 0 ? (k % 7) / 7.0 - 0.4 : 0.0) << (k % 10 == 9 ? "\n" : " ");
    std::ofstream labels(fuzz_support::scratchPath("labels.dat"));
    labels << "num_label: 2\n0 first\n1 second\n";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool written = (writeModel(), true);
    (void)written;
    const std::string features = fuzz_support::writeInput("f.pretag_local", fuzz_support::text(data, size));
    fuzz_support::QuietStreams quiet;
    RIVOLocal model;
    try {
        model.Initialize(fuzz_support::scratchPath("model.dat"), fuzz_support::scratchPath("labels.dat"), features);
    } catch (const RivoInputError&) {
        return 0;
    }
    if (model.length < 1 || model.sequence.features.size() != static_cast<std::size_t>(model.length) * 10)
        __builtin_trap();
    // Labels from the input bytes, some outside the model; a path longer
    // than the file.
    std::vector<int> labels(static_cast<std::size_t>(model.length) + 5);
    for (std::size_t k = 0; k < labels.size(); ++k) labels[k] = size ? data[k % size] % 110 - 5 : 0;
    for (int start : {0, 1, 3})
        for (int end : {start - 1, start, model.length - 1, model.length + 3}) {
            const double e = model.Calculate1orderEnergy(labels, start, end);
            (void)e;  // any value, finite or not: no read or write outside the tables
        }
    return 0;
}
