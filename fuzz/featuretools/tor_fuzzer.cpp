// ".tor" training-label files.
#include "featuretools_fuzz.h"
#include "fuzz_support.h"
#include "sequence_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string path = featuretools_fuzz::writeInput("in.tor", fuzz_support::text(data, size));
    // The column indices include negatives, 0, 100 and INT_MAX, around the ordinary ones.
    for (int column : {-1, 0, 1, 5, 99, 100, 2147483647}) {
        STR_VEC labels;
        const int ok = seqfeat::ReadTorFile(path, labels, column);
        // A read that succeeds with a negative column, or with column 100, must yield no labels.
        if (ok && (column < 0 || column == 100) && !labels.empty()) __builtin_trap();
        // Every label a finite decimal number, as the trainer reads it.
        double value = 0.0;
        // Labels are checked even when `ok` is zero, so a failed read must still leave only
        // decimal labels.
        for (const std::string& label : labels)
            if (!parseDecimal(label, value)) __builtin_trap();
    }
    return 0;
}
