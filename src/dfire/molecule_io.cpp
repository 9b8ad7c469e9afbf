// Structure files, crystal symmetry and trajectories of the molecule model.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ddfire.h"
#include "pdb_records.h"
#include "records.h"
#include "text_lines.h"
#include "dfire_text.h"
#include "tokenizer.h"
#include "topology.h"
#include "vund_molecule.h"

using vund::DataError;
using vund::strprintf;

namespace {

// Atom records are read by column; a short line reads as blank beyond its end.
constexpr std::size_t kRecordWidth = 80;

bool isHydrogenDigit(char c) { return c == '1' || c == '2' || c == '3'; }

std::string trimmed(const std::string& text) {
    std::string t = text;
    trim(t);
    return t;
}

}  // namespace

// A file that cannot be opened only warns; rdpdb is not called.
VundProtein::VundProtein(const std::string& path) : sourceName(path) {
    std::ifstream in(path.c_str());
    if (!in) {
        vund::diagnostics() << strprintf("Warning, Fail to open file: %s\n", path.c_str());
        return;
    }
    rdpdb(in);
}

bool VundProtein::rdpdb(std::istream& in) {
    // Topology must be loaded before addRes and initAtom run. recordAtoms gets one entry for each
    // ATOM record before END, holding the model atom it filled or -1, so trajectory frames can be
    // matched to file records.
    vund::ensureTopology();
    residueCount = atomCount = 0;
    int segment = 0;
    std::string previousKey;
    int previousNumber = -9999;
    bool accepted = false;
    std::string line;
    while (getTextLine(in, line)) {
        if (vund::startsWith(line, "END")) break;
        if (vund::startsWith(line, "TER")) {
            ++segment;
            continue;
        }
        if (!vund::startsWith(line, "ATOM")) continue;
        // Residue and atom names as preparation programs write them are
        // read as the structure readers read them.
        std::string record = vund::paddedTo(line, kRecordWidth);
        standardiseRecordNames(record);
        // Hydrogens are not modelled, but they still take a -1 slot in recordAtoms.
        if (record[12] == 'H' || record[13] == 'H') {
            recordAtoms.push_back(-1);
            continue;
        }
        // A change in columns 18-27, or in the number from column 23, starts a new residue. If
        // addRes rejects that residue, all its atoms get -1 until the next residue.
        const std::string key = record.substr(17, 10);
        const int number = parseIntPrefix(record.substr(22));
        if (key != previousKey || number != previousNumber) {
            if (vund::DEBUG > 0 && previousNumber != -9999 && number != static_cast<long long>(previousNumber) + 1 &&
                residueCount > 0 &&
                !residueSegments.empty() && residueSegments.back() == segment)
                vund::diagnostics() << strprintf("Warning, Residue seqens not adjacent: %d %d\n", previousNumber,
                                                 number);
            accepted = addRes(standardResidueName(record.substr(17, 3)));
            if (accepted) {
                std::istringstream labelField(record.substr(22));
                std::string label;
                labelField >> label;
                residueNumbers.push_back(number);
                residueLabels.push_back(label);
                residueSegments.push_back(segment);
                const char chain = record[21];
                residueChains.push_back(chain == ' ' ? '0' : static_cast<unsigned char>(chain));
            }
            previousKey = key;
            previousNumber = number;
        }
        if (!accepted || !initAtom(record)) recordAtoms.push_back(-1);
    }
    return true;
}

bool VundProtein::initAtom(const std::string& line) {
    const std::string record = vund::paddedTo(line, kRecordWidth);
    // The name comes from columns 14-16; column 13 is read only for a hydrogen digit.
    std::string name = trimmed(record.substr(13, 3));
    // Hydrogens carry their number in column 13, or else in column 17.
    if (!name.empty() && name[0] == 'H') {
        if (isHydrogenDigit(record[12])) name += record[12];
        else if (isHydrogenDigit(record[16])) name += record[16];
    }
    // OXT, and any name that lastResidueAtom does not find, is rejected, and rdpdb records -1 for
    // it.
    if (name == "OXT") return false;
    const int i = lastResidueAtom(name);
    if (i < 0) {
        if (vund::DEBUG > 0 && residueCount > 0)
            vund::diagnostics() << strprintf("Warning, inconsistent atoms: %s %s\n",
                                             residueNames[static_cast<std::size_t>(residueCount) - 1].c_str(),
                                             name.c_str());
        return false;
    }
    VundAtom& atom = atoms[static_cast<std::size_t>(i)];
    // Coordinates not given keep the values the atom holds.
    vund::readNumbers(record.substr(30, 24), atom.xyz, 3);
    atom.present = true;
    recordAtoms.push_back(i);
    return true;
}

void VundProtein::wrpdb(std::ostream& out) const {
    // The serial is the model index + 1, so absent atoms leave gaps. The residue number is the
    // model's 1-based index under chain A, not the number that was read.
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const VundAtom& atom = atoms[i];
        if (!atom.present) continue;
        const int r = atomResidue[i];
        out << strprintf("ATOM%7d  %-4s%-4sA%4d    %8.3f%8.3f%8.3f\n", static_cast<int>(i) + 1, atom.name.c_str(),
                         residueNames[static_cast<std::size_t>(r)].c_str(), r + 1, atom.xyz[0], atom.xyz[1],
                         atom.xyz[2]);
    }
}

void VundProtein::wrpdb(const std::string& path) const {
    std::ofstream out(path.c_str());
    if (!out) {
        vund::diagnostics() << strprintf("Warning, Fail to open file: %s\n", path.c_str());
        return;
    }
    wrpdb(out);
}

VundMolecule::VundMolecule(const std::string& path) : VundMolecule() {
    // The fifth character of the file name is the chain (as in "1abcA.pdb").
    const char c = path.size() > 4 ? path[4] : ' ';
    // '0' means no chain and reads as blank, and a lower-case letter is upper-cased. The index
    // counts from the start of the whole path, so a directory prefix moves it.
    scoredChain = c == '0' ? ' ' : std::toupper(static_cast<unsigned char>(c));
    protein = VundProtein(path);
}

void VundMolecule::initReplica(std::istream& in) {
    symmetryCount = 0;
    int declared = 0;
    bool warnedCap = false;
    double cell[6] = {0, 0, 0, 0, 0, 0};
    std::string line;
    while (true) {
        // The position before each line is kept so that the stream can be rewound to the first
        // ATOM record for a following rdpdb.
        const std::istream::pos_type start = in.tellg();
        if (!getTextLine(in, line)) break;
        if (vund::startsWith(line, "ATOM ")) {
            in.clear();
            in.seekg(start);
            break;
        }
        const std::string record = vund::paddedTo(line, kRecordWidth);
        // An SMTRY1 tag at columns 14-19 and the next two lines give one operation's three rows,
        // each with four numbers from column 24. The two following lines are not checked for their
        // tags.
        if (record.compare(13, 6, "SMTRY1") == 0) {
            double rows[3][4] = {};
            vund::readNumbers(record.substr(23), rows[0], 4);
            for (int k = 1; k < 3 && getTextLine(in, line); ++k)
                vund::readNumbers(vund::paddedTo(line, kRecordWidth).substr(23), rows[k], 4);
            // Past the cap, the rows are still read but not stored, and the warning is given once.
            if (symmetryCount == kMaxSymmetryOps) {
                if (!warnedCap)
                    vund::diagnostics() << strprintf(
                        "Warning, more than %d symmetry operations; the rest are ignored\n", kMaxSymmetryOps);
                warnedCap = true;
                continue;
            }
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) symmetryOps[symmetryCount][r][c] = rows[r][c];
            ++symmetryCount;
        } else if (vund::startsWith(line, "CRYST1")) {
            vund::readNumbers(record.substr(7), cell, 6);
            declared = parseIntPrefix(record.substr(66));
            cellRead_ = true;
            if (declared != symmetryCount)
                std::cout << strprintf("Warning, diff symt: %d %d\n", declared, symmetryCount);
        }
    }
    if (declared <= 0) std::cout << "Warning, No CRYST dat found";
    if (symmetryCount == 0) std::cout << "Warning, No SYMTRY";
    // Without a CRYST1 record there is no cell: the lattice vectors stay zero.
    if (!cellRead_) return;
    // The lattice vectors are rows: a along x, b in the xy plane and c from the remaining angles,
    // with w clamped at 0. Example: a = 10, b = 20, c = 30 with all angles at 90 give, up to
    // rounding, rows (10,0,0), (0,20,0) and (0,0,30).
    const double pi = std::acos(-1.0);
    const double alpha = cell[3] * pi / 180, beta = cell[4] * pi / 180, gamma = cell[5] * pi / 180;
    const double sinGamma = std::sin(gamma);
    const double v = sinGamma != 0.0 ? (std::cos(alpha) - std::cos(beta) * std::cos(gamma)) / sinGamma : 0.0;
    const double w = std::sqrt(std::max(0.0, 1.0 - (std::cos(beta) * std::cos(beta) + v * v)));
    const double rows[3][3] = {{cell[0], 0.0, 0.0},
                               {cell[1] * std::cos(gamma), cell[1] * sinGamma, 0.0},
                               {cell[2] * std::cos(beta), cell[2] * v, cell[2] * w}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cellVectors[r][c] = rows[r][c];
}

VundMolecule::Frame VundMolecule::readTrajectoryFrame(std::istream& in) {
    const DataError readError("Error traj file\n");
    std::int32_t n = 0;
    in.read(reinterpret_cast<char*>(&n), sizeof n);
    // A frame is a 32-bit count followed by that many triples of 32-bit coordinates in
    // thousandths, read in the machine's byte order. A clean end of stream before a count is the
    // normal end.
    if (in.gcount() == 0 && in.eof()) return Frame::End;
    // A count cut short, or a negative one, is no frame: nothing is
    // allocated from it, and a huge one runs into the end of the file.
    if (in.gcount() != sizeof n || n < 0) throw readError;
    VundProtein& p = protein;
    const long long records = static_cast<long long>(p.recordAtoms.size());
    // A count equal to the number of records maps triple k to record k. Otherwise a count of
    // atomCount or atomCount + 1 feeds the triples in turn to modelled atoms in record order.
    // Example: with recordAtoms {-1, 0, 1}, n = 3 sends triples 1 and 2 to atoms 0 and 1. With
    // atomCount 2, n = 2 sends triples 0 and 1 to atoms 0 and 1.
    const bool byRecord = n == records;
    const bool inOrder = !byRecord && (p.atomCount == n || p.atomCount == static_cast<long long>(n) - 1);
    std::size_t next = 0;  // next record of an in-order frame
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t triple[3];
        in.read(reinterpret_cast<char*>(triple), sizeof triple);
        if (in.gcount() != sizeof triple) throw readError;
        int target = -1;
        if (byRecord) {
            target = p.recordAtoms[static_cast<std::size_t>(k)];
        } else if (inOrder) {
            while (next < p.recordAtoms.size() && p.recordAtoms[next] < 0) ++next;
            if (next < p.recordAtoms.size()) target = p.recordAtoms[next++];
        }
        // Triples with no target are still read, so a whole frame is always consumed.
        if (target < 0 || target >= static_cast<int>(p.atoms.size())) continue;
        VundAtom& atom = p.atoms[static_cast<std::size_t>(target)];
        for (int c = 0; c < 3; ++c) atom.xyz[c] = triple[c] / 1000.0;
        atom.present = true;
    }
    if (byRecord || inOrder) return Frame::Read;
    vund::diagnostics() << strprintf("different number of atoms: %d %d %d\n", p.atomCount, n,
                                     static_cast<int>(p.recordAtoms.size()));
    return Frame::OtherSize;
}

bool VundMolecule::rdtrj(std::istream& in) {
    try {
        // Returns true only for an applied frame. The end of the stream and an unmatched size both
        // give false, and a malformed frame ends the run.
        return readTrajectoryFrame(in) == Frame::Read;
    } catch (const DataError& e) {
        vund::die("%s", e.what());
    }
}

double dDFIRE::CalcEnergy(const std::string& path) {
    auto molecule = std::make_unique<VundMolecule>(path);
    // Returns element 0 of what score gives for the molecule when 0 is its second argument.
    return score(*molecule, 0)[0];
}
