/*
 * Exposes the DOPE-PW potential as a scoring term, returning the energy of the potential's own
 * calculation.
 */
#include "scoring_by_dope_pw.h"

ScoringByDopePW::ScoringByDopePW() { termName = "dopePW"; }

ScoringByDopePW::~ScoringByDopePW() { potential.finish_dopepw(); }

int ScoringByDopePW::Init(std::string path) {
    potential.init_dopepw(path.c_str());
    return 1;
}

double ScoringByDopePW::evaluate(std::string& sequence, std::string&, std::vector<RESIDUE>& residues, int) {
    double e = 0.0;
    // The system must be set before pre_dopepw_calc and the energy calculation.
    potential.set_system_for_dopepw(nullptr, &residues, sequence);
    potential.pre_dopepw_calc();
    potential.calc_dopepw_energy(&e);
    return e;
}
