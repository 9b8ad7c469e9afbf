// PSI-BLAST ASCII matrices (seqfeat's file reader, tmplfeat's block reader)
// and the rows built from them.
#include <sstream>

#include "featuretools_fuzz.h"
#include "fuzz_support.h"
#include "sequence_files.h"
#include "template_file.h"

// Reads one input as a PSSM twice: from a scratch file into `file`, and from a stream into
// `block`. It then builds rows from both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string input = fuzz_support::text(data, size);
    ProteinInputs file, block;
    seqfeat::readPSPFile(featuretools_fuzz::writeInput("in.psp", input), file.psp_vec);
    std::istringstream in(input);
    LineReader reader(in, "block");
    tmplfeat::readPSP(reader, block.psp_vec, &block.pspLines);
    block.pspSource = "block";
    // Each parsed row keeps its raw line in pspLines, so the two counts must match.
    if (block.pspLines.size() != block.psp_vec.size()) __builtin_trap();
    for (const std::string& row : file.psp_vec)
        if (row.size() < 100) __builtin_trap();
    // The two calls give the chemical table 21 and 3 lines, so the row builder runs with both
    // table sizes.
    featuretools_fuzz::buildAllLayouts(file, STR_VEC(21, std::string(100, 'c')));
    featuretools_fuzz::buildAllLayouts(block, STR_VEC(3, std::string(100, 'c')));
    return 0;
}
