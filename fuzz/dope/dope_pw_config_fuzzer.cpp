// The two DOPE-PW configuration readers: the table form's (a file by path)
// and the pair-list form's (a stream), on the same input.
#include <sstream>

#include "dope_pw.h"
#include "dope_pw_ac.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    const std::string input = fuzz_support::text(data, size);
    const std::string config = fuzz_support::writeInput("pw.cfg", input);
    DopePW table;
    table.ReadConfigFile(config);
    // The tables always match the bin count: none, or all eight of it.
    if (table.numBins > 0 && table.numBins <= DopePW::kMaxBins) {
        for (double* t : table.pwTables)
            if (!t || t[table.tableCells() - 1] != 0.0) __builtin_trap();
    } else {
        for (double* t : table.pwTables)
            if (t) __builtin_trap();
    }
    dopepw_ac pairList;
    std::string files[dope_pw::kTableCount];
    std::istringstream in(input);
    pairList.ReadSettings(in, files);
    for (const std::string& file : files)
        if (file.size() > size) __builtin_trap();
    return 0;
}
