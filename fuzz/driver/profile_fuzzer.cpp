// The profile lines (-P file) handed to the NewESP term.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    std::vector<std::string> lines{"left over"};
    if (!readPSPFile(fuzz_support::writeInput("profile.psp", fuzz_support::text(data, size)), lines)) __builtin_trap();
    for (const std::string& line : lines)
        if (line.size() < 79 || line.size() > 80) __builtin_trap();  // a 150-character line gives 79
    return 0;
}
