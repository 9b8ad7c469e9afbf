// The key=value configuration reader, in both of its modes.
#include <sstream>

#include "config_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz_support::text(data, size);
    size_t settings = 0;
    for (bool trim : {true, false}) {
        std::istringstream in(input);
        ConfigReadOptions options;
        options.trimKeyAndValue = trim;
        options.skipComments = trim;
        // A key left without a value is a non-empty piece of its line.
        options.onEmptyValue = [&](const std::string& key, int line) {
            if (key.empty() || line < 1 || input.find(key) == std::string::npos) __builtin_trap();
            settings += key.size();
        };
        readKeyValueSettings(in, [&](const std::string& key, const std::string& value) {
            settings += key.size() + value.size();
        }, options);
    }
    // Every setting is cut from the input, once per mode.
    if (settings > 2 * size) __builtin_trap();
    return 0;
}
