// Readers of the template and target files of tmplfeat: one text file per
// protein with section lines ("/" first) that open its blocks: the PSI-BLAST
// matrix ("PSP"), the HHM profile ("HHM"), the PSIPRED prediction ("SS2")
// and the coordinates of a known structure ("Features").
#pragma once

#include <istream>
#include <vector>

#include "feature_record.h"
#include "records.h"
#include "tool_routines.h"

typedef std::vector<RESIDUE> BACKBONE;

namespace tmplfeat {

// Each block reader starts on the line after its section line and consumes
// the line that ends its block.  `lines`, when given, gets the line number
// of each row.  readPSP returns 0 when the line that ends the block is a
// matrix row cut short (looksLikeCutPssmRow), with "<file>: line N: ..." on
// standard error or, when given, in `fault`; readHHM_neff sets `fault` to
// the message about a malformed record (see convertHHMResidues).
// Otherwise they return 1.
int readPSP(LineReader& idataf, STR_VEC& psp_vec, std::vector<int>* lines = nullptr, std::string* fault = nullptr);
int readSS(LineReader& idataf, STR_VEC& ss_vec, std::vector<int>* lines = nullptr);
int readHHM_neff(LineReader& idataf, STR_VEC& neff_vec, std::string* fault = nullptr);

// Fills `backbone` from a structure block: one residue per line (field 0
// number, 1 one-letter name, 9-11 CA and 12-14 CB coordinates; a line
// without field 9 is a residue without coordinates).  `start_no` is the
// number of the first residue with coordinates, -1 when there is none.
// Returns 0, with "<file>: line N: ..." in `fault` when given, at a row
// whose CA coordinates are not all finite numbers; otherwise 1.
int GetTplConformation(LineReader& idataf, BACKBONE& backbone, int& start_no, std::string* fault = nullptr);

// Reads a structure block and appends its labels: "#Gap:i" for every
// position without coordinates, then "d i j" for every pair j >= i + 6
// whose CA-CA distance d lies in [1, 16).  Returns the residue count, or 0
// when no label came out, or when GetTplConformation refused a row (`fault`
// then holds why).
int ReadDistance(LineReader& idata_f, STR_VEC& labels, std::string* fault = nullptr);

// Reads a whole template or target file into `inputs`, with the line of
// each row.  The structure block gives labels only when `withLabels`
// (merged mode).  False for a PSSM block cut short, a matrix row between
// the end of the PSP block and the next section line (a blank line inside
// the matrix), or, in merged mode, a structure row whose CA coordinates are
// not numbers or a structure row after the end of the Features block (a
// blank line inside it), `fault` then holding the message.
bool readTemplate(LineReader& in, bool withLabels, ProteinInputs& inputs, std::string& fault);

}  // namespace tmplfeat
