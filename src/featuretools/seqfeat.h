// seqfeat: feature files and the training file from the separate files of
// the outside tools (fixed sub-folders of a data folder), and cluster lists
// from a Maxcluster score matrix.
#pragma once

#include <ostream>
#include <string>

#include "feature_record.h"

namespace seqfeat {

struct Options : ToolOptions {
    std::string matrix_file;  // -M
    std::string center_file;  // -C
    double cutoff = 0.4;      // -G
};

void Usage();

// Builds the name list (list file, or the ".ss2" files of D + "PSIPRED-SS/")
// and merges it.  Returns the exit status.
int merge_train(const Options& options, std::ostream* oMergeF);

// The record loop over entries [start, end).  Returns the exit status.
int Merge(const STR_VEC& input, std::ostream* oMergeF, int start, int end, const Options& options);

}  // namespace seqfeat

// The whole program; returns its exit status.
int seqfeatMain(int argc, char** argv);
