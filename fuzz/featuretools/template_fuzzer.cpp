// Template and target files of tmplfeat, with the structure block's labels,
// and the rows built from what they give.
#include <sstream>

#include "featuretools_fuzz.h"
#include "fuzz_support.h"
#include "template_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string input = fuzz_support::text(data, size);
    for (bool withLabels : {false, true}) {
        ProteinInputs inputs;
        std::istringstream in(input);
        LineReader reader(in, "t.tpl");
        std::string fault;
        if (!tmplfeat::readTemplate(reader, withLabels, inputs, fault) && fault.empty()) __builtin_trap();
        if (!withLabels && !inputs.labels.empty()) __builtin_trap();
        // A distance label is written into the training file as it stands.
        for (const std::string& label : inputs.labels)
            if (label.find("nan") != std::string::npos || label.find("inf") != std::string::npos) __builtin_trap();
        featuretools_fuzz::buildAllLayouts(inputs, STR_VEC(21, std::string(100, 'c')));
    }
    return 0;
}
