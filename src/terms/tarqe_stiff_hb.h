// The two table-free CA-trace terms.
//
// ScoringByTarqeStiff ("tarqe_stiff") rewards regular local geometry (bond
// vectors four apart and bisectors two apart pointing the same way, compact
// reversing and extended alternating four-residue spans), penalises one
// twisted pattern of consecutive spans, and pulls predicted helices and
// strands towards fixed end-to-end spans.  Rewards of residues closer to the
// centroid than the radius of gyration count double.
//
// ScoringByTarqeHB ("tarqe_hb") is a CA-level backbone hydrogen-bond
// energy over residue pairs at least four apart.
#pragma once

#include <string>
#include <vector>

#include "records.h"
#include "scoring_function.h"

class ScoringByTarqeStiff : public ScoringFunction {
public:
    using ScoringFunction::evaluate;
    double evaluate(std::string& secondaryStructure, std::vector<RESIDUE>& residues) override;
    // Forwards to the evaluation above with the secondary structure.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;
};

class ScoringByTarqeHB : public ScoringFunction {
public:
    using ScoringFunction::evaluate;
    double evaluate(std::string& secondaryStructure, std::vector<RESIDUE>& residues) override;
    // Forwards to the evaluation above with the secondary structure.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;
};

// Whether two residues r A apart form a CA-level hydrogen bond: closer than
// 5.8 A, bisector cosine cb above 0, |normal cosine| cw above 0.43, and the
// CA-CA vector within about 25 degrees of both normals (|d.w_i| / r and
// |d.w_j| / r above 0.9).  Coinciding CA atoms (r = 0) are not bonded.
bool tarqeHydrogenBonded(double r, double cb, double cw, double alongNormalI, double alongNormalJ);
