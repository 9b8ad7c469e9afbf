#include "template_file.h"

#include <cmath>
#include <iostream>
#include <string>

#include "text_lines.h"
#include "tokenizer.h"

namespace tmplfeat {

int readPSP(std::istream& idataf, STR_VEC& psp_vec) {
    skipLines(idataf, 1);
    std::string line;
    while (getTextLine(idataf, line) && line.length() >= 100) psp_vec.push_back(line);
    return 1;
}

int readSS(std::istream& idataf, STR_VEC& ss_vec) {
    skipLines(idataf, 1);
    std::string line;
    while (getTextLine(idataf, line) && line.length() > 9 && line[0] != '#')
        ss_vec.push_back(line);
    return 1;
}

int readHHM_neff(std::istream& idataf, STR_VEC& neff_vec) {
    skipLines(idataf, 5);
    convertHHMResidues(idataf, neff_vec);
    return 1;
}

int GetTplConformation(std::istream& idataf, BACKBONE& backbone, int& start_no) {
    backbone.clear();
    skipLines(idataf, 1);
    start_no = -1;
    std::string line;
    while (getTextLine(idataf, line) && line.length() >= 10) {
        strtokenizer fields(line, " ,\t");
        if (fields.count_tokens() == 0) continue;
        RESIDUE residue(ResidueRevision::FeatureTools);
        residue.name = fields.token(1);
        trim(residue.name);
        if (fields.count_tokens() < 10) {
            residue.seq = -1;
        } else {
            ATOM ca("CA", 0), cb("CB", 0);
            ca.x = parseDoublePrefix(fields.token(9));
            ca.y = parseDoublePrefix(fields.token(10));
            ca.z = parseDoublePrefix(fields.token(11));
            cb.x = parseDoublePrefix(fields.token(12));
            cb.y = parseDoublePrefix(fields.token(13));
            cb.z = parseDoublePrefix(fields.token(14));
            residue.addAtom(ca);
            if (residue.name != "G") residue.addAtom(cb);
            residue.seq = parseIntPrefix(fields.token(0));
            if (start_no == -1) start_no = residue.seq;
        }
        backbone.push_back(residue);
    }
    return 1;
}

int ReadDistance(std::istream& idata_f, STR_VEC& labels) {
    BACKBONE backbone;
    int start_no = -1;
    GetTplConformation(idata_f, backbone, start_no);
    const int glen = static_cast<int>(backbone.size());
    const double Rg = 2.2 * std::pow(static_cast<double>(glen), 0.38);
    // A gap is a position without coordinates; its residue number plays no
    // part, so a residue numbered -1 with coordinates is not taken for one.
    for (int i = 0; i < glen; ++i)
        if (!backbone[i].hasAtom("CA")) labels.push_back(formatText("#Gap:%d", i));
    // Distances are taken pair by pair: no glen x glen table, so a block
    // without residues gives no label instead of an empty matrix.
    for (int i = 0; i + 6 < glen; ++i) {
        if (!backbone[i].hasAtom("CA")) continue;
        const ATOM a = backbone[i].getAtom("CA");
        for (int j = i + 6; j < glen; ++j) {
            if (!backbone[j].hasAtom("CA")) continue;
            const ATOM b = backbone[j].getAtom("CA");
            const double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
            if (d >= 1.0 && d < 16.0) labels.push_back(formatText("%f %d %d", d, i, j));
        }
    }
    if (!labels.empty()) {
        std::cerr << "\tthere are " << glen << " residues and " << labels.size() << " dists; Rg=" << Rg << std::endl;
        return glen;
    }
    std::cerr << "Empty distance file" << std::endl;
    return 0;
}

void readTemplate(std::istream& in, bool withLabels, STR_VEC& psp_vec, STR_VEC& neff_vec, STR_VEC& ss_vec,
                  STR_VEC& labels) {
    std::string line;
    while (getTextLine(in, line)) {
        if (line.empty() || line[0] != '/') continue;
        strtokenizer fields(line, " ,\t");
        if (fields.token(1) == "Features") {
            if (withLabels) ReadDistance(in, labels);
        } else if (fields.token(2) == "PSP") {
            readPSP(in, psp_vec);
        } else if (fields.token(2) == "HHM") {
            readHHM_neff(in, neff_vec);
        } else if (fields.token(2) == "SS2") {
            readSS(in, ss_vec);
        }
    }
}

}  // namespace tmplfeat
