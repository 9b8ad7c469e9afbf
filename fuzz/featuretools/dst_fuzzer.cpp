// ".pdb.dst" distance files and "center_dist.dat" centre files.
#include "featuretools_fuzz.h"
#include "fuzz_support.h"
#include "sequence_files.h"
#include "tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string path = featuretools_fuzz::writeInput("in.dst", fuzz_support::text(data, size));
    // The same file is read both with and without residue labels, each time into fresh labels and
    // a fresh fault.
    for (bool useResidue : {false, true}) {
        STR_VEC labels;
        std::string fault;
        seqfeat::ReadDistanceFile(path, labels, useResidue, &fault);
        // Every distance label is a finite distance and two indices.
        for (const std::string& label : labels) {
            // Labels beginning with '#' are not distance lines, so they are passed over.
            if (label[0] == '#') continue;
            const strtokenizer fields(label, " ");
            double distance = 0.0;
            // A distance line needs exactly three space-separated fields, and the first must parse
            // as a finite number.
            if (fields.count_tokens() != 3 || !parseFiniteDouble(fields.token(0), distance)) __builtin_trap();
        }
    }
    std::vector<seqfeat::vector3> centers;
    // The same bytes go through the centre-file reader, and any result it returns is accepted.
    seqfeat::ReadCenterFile(path, centers);
    return 0;
}
