// The NewESP configuration reader and profile lines, then energies at every
// position.  The input is the configuration file; the lines after its first
// "@@" line are the profile lines.  An incomplete model ends the run with
// ExitRequest{1}, which is caught here.
#include <iostream>
#include <sstream>

#include "exit_request.h"
#include "fuzz_support.h"
#include "new_esp_energy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz_support::text(data, size);
    const std::size_t split = input.find("@@\n");
    std::vector<std::string> profile;
    if (split != std::string::npos) {
        std::istringstream lines(input.substr(split + 3));
        std::string line;
        while (std::getline(lines, line)) profile.push_back(line);
    }
    std::streambuf* err = std::cerr.rdbuf(nullptr);
    NewESPEnergy model;
    std::istringstream in(input.substr(0, split));
    try {
        model.Read(in, "fuzz.cfg", profile);
    } catch (const ExitRequest& request) {
        if (request.status != 1) __builtin_trap();
    }
    std::cerr.rdbuf(err);
    double sink = 0.0;
    for (int position = -1; position <= static_cast<int>(profile.size()) + 1; ++position)
        for (double radius : {5.0, 9.0, 20.0, 35.9, 36.5, 50.0})
            for (int count : {0, 1, 2, 10, 20, 30}) sink += model.Energy(position, radius, count);
    (void)sink;
    return 0;
}
