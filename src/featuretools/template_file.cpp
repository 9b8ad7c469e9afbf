#include "template_file.h"

#include <cmath>
#include <iostream>
#include <string>

#include "text_lines.h"
#include "tokenizer.h"

namespace tmplfeat {

int readPSP(LineReader& idataf, STR_VEC& psp_vec, std::vector<int>* lines, std::string* fault) {
    idataf.skip(1);
    std::string line;
    while (idataf.next(line)) {
        if (line.length() < 100) {
            if (!looksLikeCutPssmRow(line)) break;
            keepOrReport(fault, idataf.where() + "PSSM row cut short (the PSP block ends inside the matrix)");
            return 0;
        }
        psp_vec.push_back(line);
        if (lines) lines->push_back(idataf.line());
    }
    return 1;
}

int readSS(LineReader& idataf, STR_VEC& ss_vec, std::vector<int>* lines) {
    idataf.skip(1);
    std::string line;
    while (idataf.next(line) && line.length() > 9 && line[0] != '#') {
        ss_vec.push_back(line);
        if (lines) lines->push_back(idataf.line());
    }
    return 1;
}

int readHHM_neff(LineReader& idataf, STR_VEC& neff_vec, std::string* fault) {
    idataf.skip(5);
    std::string message;
    convertHHMResidues(idataf, neff_vec, message);
    if (fault) *fault = message;
    return 1;
}

int GetTplConformation(LineReader& idataf, BACKBONE& backbone, int& start_no, std::string* fault) {
    backbone.clear();
    idataf.skip(1);
    start_no = -1;
    std::string line;
    while (idataf.next(line) && line.length() >= 10) {
        strtokenizer fields(line, " ,\t");
        if (fields.count_tokens() == 0) continue;
        RESIDUE residue(ResidueRevision::FeatureTools);
        residue.name = fields.token(1);
        trim(residue.name);
        if (fields.count_tokens() < 10) {
            residue.seq = -1;
        } else {
            // The CA coordinates give the labels: a word read as 0 would put
            // the atom at the origin, and a nan would drop its distances
            // without a gap label.  (The CB ones give no label.)
            const std::string coordinateFault = numericFault(fields.tokens, 9, 11, false);
            if (!coordinateFault.empty()) {
                if (fault) *fault = idataf.where() + "Features row: CA coordinate " + coordinateFault;
                return 0;
            }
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

int ReadDistance(LineReader& idata_f, STR_VEC& labels, std::string* fault) {
    BACKBONE backbone;
    int start_no = -1;
    if (!GetTplConformation(idata_f, backbone, start_no, fault)) return 0;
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

bool readTemplate(LineReader& in, bool withLabels, ProteinInputs& inputs, std::string& fault) {
    inputs.pspSource = inputs.ssSource = inputs.labelSource = in.source();
    // The line that ended the PSP block, or the Features block when its
    // rows are read, until the next section line.  A blank line is how
    // these blocks end, but a stray one inside them ends them too: a row
    // after it (a residue number and a one-letter name, in both) means rows
    // would be lost.
    int blockEnd = 0;
    const char* block = "";   // "PSP", "Features"
    const char* rowKind = "";  // "PSSM", "Features"
    std::string line;
    while (in.next(line)) {
        if (line.empty() || line[0] != '/') {
            if (blockEnd != 0 && startsLikePssmRow(line)) {
                fault = in.where() + rowKind + " row after the end of the " + block + " block at line " +
                        std::to_string(blockEnd) + " (the rows from here on would be lost)";
                return false;
            }
            continue;
        }
        blockEnd = 0;
        strtokenizer fields(line, " ,\t");
        if (fields.token(1) == "Features") {
            const int section = in.line();
            if (!withLabels) continue;
            std::string coordinateFault;
            const int residues = ReadDistance(in, inputs.labels, &coordinateFault);
            if (!coordinateFault.empty()) {
                fault = coordinateFault;
                return false;
            }
            if (residues == 0)
                std::cerr << in.where(section) << "the Features block of protein " << inputs.name
                          << " gives no distance label" << std::endl;
            blockEnd = in.line();
            block = rowKind = "Features";
        } else if (fields.token(2) == "PSP") {
            if (!readPSP(in, inputs.psp_vec, &inputs.pspLines, &fault)) return false;
            blockEnd = in.line();
            block = "PSP";
            rowKind = "PSSM";
        } else if (fields.token(2) == "HHM") {
            std::string hhmFault;
            readHHM_neff(in, inputs.neff_vec, &hhmFault);
            if (inputs.neffFault.empty()) inputs.neffFault = hhmFault;
        } else if (fields.token(2) == "SS2") {
            readSS(in, inputs.ss_vec, &inputs.ssLines);
        }
    }
    return true;
}

}  // namespace tmplfeat
