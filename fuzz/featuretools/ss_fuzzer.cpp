// Secondary-structure predictions: ".ss2"/".horiz" and Q8 files, the
// template's SS2 block, and the Q3/Q8 row parts built from them.
#include <sstream>

#include "featuretools_fuzz.h"
#include "fuzz_support.h"
#include "sequence_files.h"
#include "template_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string input = fuzz_support::text(data, size);
    const std::string path = featuretools_fuzz::writeInput("in.ss2", input);
    for (int type : {1, 2, 3}) {
        ProteinInputs inputs;
        seqfeat::readSSFile(path, inputs.ss_vec, type, &inputs.ssLines, &inputs.ssSource);
        std::istringstream in(input);
        LineReader reader(in, "block");
        tmplfeat::readSS(reader, inputs.ss_vec, &inputs.ssLines);
        if (inputs.ssLines.size() != inputs.ss_vec.size()) __builtin_trap();
        // One 44-field PSSM row per secondary-structure row.
        std::string row = "1 A";
        for (int k = 0; k < 42; ++k) row += " 1";
        inputs.psp_vec.assign(inputs.ss_vec.size(), row);
        for (int secondary : {1, 2}) {
            RowLayout layout;
            layout.secondary = secondary;
            std::string rows;
            buildRows("fuzz", inputs, layout, ChemicalTable(), rows);
        }
    }
    return 0;
}
