// The record reader of the whitespace-separated parameter tables, with the
// shapes of the DOPE table (4 names, 30 values), the residue-level table
// (2 names, 8 values), the edge shapes (1 name, no values) and the tables
// whose records begin with integer codes (4 codes, 30 values).
#include <sstream>

#include "fuzz_support.h"
#include "table_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    const std::string input = fuzz_support::text(data, size);
    using Keys = TableRecordReader::Keys;
    const struct {
        int names, values;
        Keys keys;
    } shapes[] = {{4, 30, Keys::kNames}, {2, 8, Keys::kNames}, {1, 3, Keys::kNames},
                  {2, 0, Keys::kNames},  {4, 30, Keys::kCodes}, {2, 1, Keys::kCodes}};
    for (const auto& shape : shapes) {
        std::istringstream in(input);
        TableRecordReader reader(in, "fuzz.par", shape.names, shape.values, shape.keys);
        TableRecord record;
        long records = 0;
        const std::size_t keys = static_cast<std::size_t>(shape.names);
        while (reader.next(record)) {
            ++records;
            if (record.names.size() != (shape.keys == Keys::kNames ? keys : 0) ||
                record.codes.size() != (shape.keys == Keys::kCodes ? keys : 0) ||
                record.values.size() != static_cast<std::size_t>(shape.values) || record.number < records)
                __builtin_trap();
            for (const std::string& name : record.names)
                if (name.empty()) __builtin_trap();
        }
        // Every token belongs to at most one record.
        if (records * (shape.names + shape.values) > static_cast<long>(size)) __builtin_trap();
        // The reader stays at its end.
        if (reader.next(record)) __builtin_trap();
    }
    return 0;
}
