// The decoy loop: read, complete and score one decoy after another.
#pragma once

#include <cstddef>
#include <ostream>

class BBQ;
class RamaTypology;

// Runs the loop over `seqs`; result lines go to standard output.
// `bbq` may be null when rebuilding is off; `traceOut` is null unless -Z.
void runDecoyLoop(BBQ* bbq, RamaTypology* typology, std::ostream* traceOut);

// Writes the per-residue table of the registered terms for n residues.
void writeResidueTable(std::ostream& out, std::size_t n);
