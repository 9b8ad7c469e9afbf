// Readers of the template and target files of tmplfeat: one text file per
// protein with section lines ("/" first) that open its blocks: the PSI-BLAST
// matrix ("PSP"), the HHM profile ("HHM"), the PSIPRED prediction ("SS2")
// and the coordinates of a known structure ("Features").
#pragma once

#include <istream>
#include <vector>

#include "records.h"
#include "tool_routines.h"

typedef std::vector<RESIDUE> BACKBONE;

namespace tmplfeat {

// Each block reader starts on the line after its section line and consumes
// the line that ends its block.  All return 1.
int readPSP(std::istream& idataf, STR_VEC& psp_vec);
int readSS(std::istream& idataf, STR_VEC& ss_vec);
int readHHM_neff(std::istream& idataf, STR_VEC& neff_vec);

// Fills `backbone` from a structure block: one residue per line (field 0
// number, 1 one-letter name, 9-11 CA and 12-14 CB coordinates; a line
// without field 9 is a residue without coordinates).  `start_no` is the
// number of the first residue with coordinates, -1 when there is none.
int GetTplConformation(std::istream& idataf, BACKBONE& backbone, int& start_no);

// Reads a structure block and appends its labels: "#Gap:i" for every
// position without coordinates, then "d i j" for every pair j >= i + 6
// whose CA-CA distance d lies in [1, 16).  Returns the residue count, or 0
// when no label came out.
int ReadDistance(std::istream& idata_f, STR_VEC& labels);

// Reads a whole template or target file.  The structure block gives labels
// only when `withLabels` (merged mode).
void readTemplate(std::istream& in, bool withLabels, STR_VEC& psp_vec, STR_VEC& neff_vec, STR_VEC& ss_vec,
                  STR_VEC& labels);

}  // namespace tmplfeat
