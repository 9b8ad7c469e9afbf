// Readers of seqfeat's per-protein input files, each found in a fixed
// sub-folder of the data folder.  Each takes the path (the messages name it)
// and returns 1 on success, 0 after its message.
#pragma once

#include <string>
#include <vector>

#include "tool_routines.h"

namespace seqfeat {

// PSI-BLAST ASCII matrix: three header lines, then every line of at least
// 100 characters to the end of the file.  `lines`, when given, gets the line
// number of each row.  A matrix row cut short anywhere (looksLikeCutPssmRow;
// the first one is named) gives 0 and "<path>: line N: ...", written to
// standard error or, when given, to `fault`.
int readPSPFile(const std::string& path, STR_VEC& psp_vec, std::vector<int>* lines = nullptr,
                std::string* fault = nullptr);

// PSIPRED ".ss2"/".horiz" or Q8 rows; tries path + ".ss8" when the path
// itself cannot be opened.  With type 1 two header lines are skipped; lines
// starting with "#" or of at most 9 characters are dropped.  `lines` gets
// the line number of each row and `opened` the path that was read.
int readSSFile(const std::string& path, STR_VEC& ss_vec, int type, std::vector<int>* lines = nullptr,
               std::string* opened = nullptr);

// ".tor" labels: field 13 + nLabelCol of every residue line ("d0" and "-1"
// become "100", a leading character that is not a digit is dropped).  A
// negative nLabelCol or 100 reads nothing and returns 1.  A label that is
// then not a finite decimal number (parseDecimal) gives 0 with
// "<path>: line N: ...".  Line numbers count every line of the file.
int ReadTorFile(const std::string& path, STR_VEC& labels, int nLabelCol);

// ".pdb.dst" distances: "#seqLen=" gives the length, other "#" lines are
// labels as they stand, every other line gives "distance i j".  Returns the
// length when any label was read, else 0.  A distance that is not a finite
// number, or an index that is not a whole number, gives 0 and
// "<path>: line N: ...", written to standard error or, when given, to
// `fault`.
int ReadDistanceFile(const std::string& path, STR_VEC& labels, bool use_residue, std::string* fault = nullptr);

// HHM profile: lines up to and including the first "#" line, four more,
// then the residue records.  A malformed record ends the conversion;
// `fault`, when given, gets its message (see convertHHMResidues).
int readHHM_neff(const std::string& path, STR_VEC& neff_vec, std::string* fault = nullptr);

// The path of the Q8 prediction of protein `name` under the data folder.
std::string q8Path(const std::string& model_dir, const std::string& name);

struct vector3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

// Points of "center_dist.dat": three numbers per data line.
int ReadCenterFile(const std::string& path, std::vector<vector3>& centers);

}  // namespace seqfeat
