// tmplfeat: feature files and the training file from template and target
// files, one combined file per protein.
#pragma once

#include <ostream>
#include <string>

#include "feature_record.h"

namespace tmplfeat {

struct Options : ToolOptions {
    std::string input_dir = "PDB25_TEMPLATE";  // -I
    std::string input_suffix = "tpl";          // first argument that is not an option
};

void Usage();

// Builds the name list (list file, or a scan of D + input_dir) and merges
// it.  Returns the exit status.
int merge_train(const Options& options, std::ostream* oMergeF);

// The record loop over entries [start, end).  Returns the exit status.
int Merge(const STR_VEC& input, std::ostream* oMergeF, int start, int end, const Options& options);

}  // namespace tmplfeat

// The whole program; returns its exit status.
int tmplfeatMain(int argc, char** argv);
