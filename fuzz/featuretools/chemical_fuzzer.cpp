// The chemical-property table and name-list files.
#include "featuretools_fuzz.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string path = featuretools_fuzz::writeInput("in.mat", fuzz_support::text(data, size));
    STR_VEC chem, names;
    readChemical(path, chem);
    for (const std::string& line : chem)
        if (line.size() < 100) __builtin_trap();
    ChemicalTable table;
    readChemical(path, table);
    if (table.faults.size() != table.lines.size()) __builtin_trap();
    // A line cut short keeps its letter's place, with its fault; the full
    // lines are the ones the plain reader gives.
    STR_VEC full;
    for (std::size_t k = 0; k < table.lines.size(); ++k) {
        if (table.lines[k].size() < 100 && table.faults[k].empty()) __builtin_trap();
        if (table.lines[k].size() >= 100) full.push_back(table.lines[k]);
    }
    if (full != chem) __builtin_trap();
    // The table the tools use has one line per letter, or none.
    const bool usable = oneLinePerLetter(path, table);
    if (table.lines.size() != (usable ? amino_seq.size() : 0) || table.faults.size() != table.lines.size())
        __builtin_trap();
    get_files_from_list(names, path);
    if (names.empty()) __builtin_trap();
    // Rows of every letter against this table.
    ProteinInputs inputs;
    for (char c : std::string("ARNDCQEGHILKMFPSTWYVXBZ")) {
        std::string row = "1 ";
        row += c;
        for (int k = 0; k < 42; ++k) row += " 7";
        inputs.psp_vec.push_back(row);
    }
    featuretools_fuzz::buildAllLayouts(inputs, chem);
    return 0;
}
