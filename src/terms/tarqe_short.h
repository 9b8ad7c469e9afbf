// ScoringByTarqeShort: the local conformation of the CA trace from the
// (i, i+2), (i, i+3) and (i, i+4) CA-CA distances.  One evaluation keeps all
// three sums; the energies "tarqe_short13", "tarqe_short14" and
// "tarqe_short15" each report their own.
#pragma once

#include <string>
#include <vector>

#include "records.h"
#include "tarqe_base.h"

class ScoringByTarqeShort : public ScoringFunctionByTarqe, public ShortRangeSums {
public:
    // (i, i+2): slot 0 below 6.03 A, slot 1 from there on.
    double tableE13[20][20][2] = {};
    // (i, i+3) by bin of the CA-CA distance signed by the chain's
    // handedness: general, helix and strand.
    double tableE14[20][20][24] = {};
    double tableE14h[20][20][24] = {};
    double tableE14s[20][20][24] = {};

    // Ignores `path` and reads the seven tables from ./config/; returns 1.
    int Init(std::string path) override;

    using ScoringFunction::evaluate;
    // Sets sumE13, sumE14 and sumE15 and returns sumE13.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    int ReadE13Comm(std::string path);
    int ReadE14Comm(std::string path);
    int ReadE14hComm(std::string path);
    int ReadE14sComm(std::string path);

    double E13(int a, int b, double d) const;
    double E14(int a, int b, double x) const;
    double E14h(int a, int b, double x) const;
    double E14s(int a, int b, double x) const;
    // Looks up d x sign in the helix table when ss[pos..pos+3] are all 'H',
    // in the strand table when ss[pos] is 'S' and ss[pos+1..pos+3] are 'E',
    // else in the general table.
    double CalculateE14(int a, int b, double d, int sign, const std::string& ss, int pos) const;
};
