// The record reader of the whitespace-separated parameter tables, with the
// shapes of the DOPE table (4 names, 30 values), the residue-level table
// (2 names, 8 values) and the edge shapes (1 name, no values).
#include <sstream>

#include "fuzz_support.h"
#include "table_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    const std::string input = fuzz_support::text(data, size);
    const int shapes[][2] = {{4, 30}, {2, 8}, {1, 3}, {2, 0}};
    for (const auto& shape : shapes) {
        std::istringstream in(input);
        TableRecordReader reader(in, "fuzz.par", shape[0], shape[1]);
        TableRecord record;
        long records = 0;
        while (reader.next(record)) {
            ++records;
            if (record.names.size() != static_cast<std::size_t>(shape[0]) ||
                record.values.size() != static_cast<std::size_t>(shape[1]) || record.number < records)
                __builtin_trap();
            for (const std::string& name : record.names)
                if (name.empty()) __builtin_trap();
        }
        // Every token belongs to at most one record.
        if (records * (shape[0] + shape[1]) > static_cast<long>(size)) __builtin_trap();
    }
    return 0;
}
