// The RIVO configuration and target-file readers, with both programs'
// profiles.
#include <sstream>

#include "fuzz_support.h"
#include "rivo_input.h"
#include "rivo_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz_support::text(data, size);
    fuzz_support::QuietStreams quiet;
    // Each profile gets a fresh model, and the input is read first as a configuration and then as
    // a target file.
    for (const RivoProfile* profile : {&RivoProfile::strucscore(), &RivoProfile::rivoscore()}) {
        RIVO model(*profile);
        std::istringstream config(input);
        try {
            model.readConfig(config, "rivo.cfg");
        } catch (const RivoInputError&) {
        }
        // A rejected configuration is swallowed, so model_type must stay within 0 to 3 even after
        // an error.
        if (model.model_type < 0 || model.model_type > 3) __builtin_trap();
        std::istringstream target(input);
        model.readTarget(target);
        // The target sequence comes from the input, so it may not hold more characters than the
        // input has bytes.
        if (model.target_sequence.size() > size) __builtin_trap();
    }
    return 0;
}
