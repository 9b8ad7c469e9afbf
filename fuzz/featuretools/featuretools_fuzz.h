// Helpers of the feature-tool fuzz targets.
#pragma once

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "feature_record.h"
#include "fuzz_support.h"

namespace featuretools_fuzz {

// The shared helpers under the names these targets use.
using QuietErr = fuzz_support::QuietStreams;
using fuzz_support::writeInput;

// Builds the rows of `inputs` with every layout; the secondary-structure and
// neff lists are filled to the PSSM's length as the tools' checks ensure.
inline void buildAllLayouts(ProteinInputs inputs, const STR_VEC& chemLines) {
    ChemicalTable chem;
    chem.lines = chemLines;
    const std::size_t L = inputs.psp_vec.size();
    inputs.ss_vec.resize(L, "1 A C 0.1 0.2 0.7");
    inputs.neff_vec.resize(L, "1.000000 0.5");
    for (int ss = 0; ss <= 3; ++ss)
        for (int matrix = 0; matrix <= 2; ++matrix) {
            RowLayout layout;
            layout.secondary = ss;
            layout.matrix = static_cast<RowLayout::Matrix>(matrix);
            layout.neff = static_cast<RowLayout::Neff>((ss + matrix) % 3);
            layout.chemical = matrix == 1;
            std::string rows;
            buildRows("fuzz", inputs, layout, chem, rows);
        }
}

}  // namespace featuretools_fuzz
