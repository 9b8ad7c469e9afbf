// The decoy loop: read, complete and score one decoy after another.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

class BBQ;
class RamaTypology;

// Runs the loop over `seqs`; result lines go to standard output.
// `bbq` may be null when rebuilding is off; `traceOut` is null unless -Z.
void runDecoyLoop(BBQ* bbq, RamaTypology* typology, std::ostream* traceOut);

// Writes the per-residue table of the registered terms for n residues.
void writeResidueTable(std::ostream& out, std::size_t n);

// The one line on standard error for a decoy the secondary-structure rule
// skips: a decoy of one residue, or a "simple" decoy whose -s letters,
// counted by residue number, do not reach past its first residue `first`.
std::string ssSkipMessage(const std::string& path, std::size_t letters, std::size_t residues, long long first);
