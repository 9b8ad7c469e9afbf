#include "bbq.h"

#include <ANN/ANN.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>

#include "text_lines.h"
#include "tokenizer.h"

namespace {

// ANN keeps one shared empty leaf for all kd-trees and frees it in
// annClose(); closing while another builder's tree is alive would leave
// that tree pointing at freed memory.  So the library is closed when the
// last tree goes.
int liveTrees = 0;

// Relative size below which a window's triple product is rounding.  The
// mirrored windows' products come from rounding the mirrored CA alone,
// under 1e-10 of |u1| |u2| |u3| for CA steps of an angstrom or more and any
// coordinate a decoy can hold (under 100,000 A).  A window of the file that
// is this close to planar (a CA dihedral within 1e-8 rad of 0 or 180
// degrees) is planar within the file's own precision, so its sign says
// nothing either.
constexpr double kPlanarWindow = 1e-8;

ATOM difference(const ATOM& a, const ATOM& b) {
    ATOM out;
    out.x = a.x - b.x;
    out.y = a.y - b.y;
    out.z = a.z - b.z;
    return out;
}

ATOM sum(const ATOM& a, const ATOM& b) {
    ATOM out;
    out.x = a.x + b.x;
    out.y = a.y + b.y;
    out.z = a.z + b.z;
    return out;
}

void setPosition(ATOM& atom, const ATOM& position) {
    atom.x = position.x;
    atom.y = position.y;
    atom.z = position.z;
}

// a + b - c, the mirrored CA used at the chain ends.
void setReflected(ATOM& atom, const ATOM& a, const ATOM& b, const ATOM& c) {
    setPosition(atom, difference(sum(a, b), c));
}

// Whether the window with CA steps u1, u2, u3 turns left, that is whether
// its third distance takes the negative sign.  The windows mirrored at the
// ends of every run of CA atoms are planar by construction (u3 = u1 at the
// first and the last but one residue, u3 = 0 at the last), so their triple
// product is zero but for rounding, and rounding depends on where the decoy
// sits: were the sign left to the rounding, trypsin's residues 21-23 as a
// CA trace would pick other templates after a rigid motion.  A product that
// small against |u1| |u2| |u3| counts as planar, which takes the
// right-handed branch, as an exact zero does.
bool leftHanded(const ATOM& u1, const ATOM& u2, const ATOM& u3) {
    const double triple = BBQ::innerProduct(BBQ::crossProduct(u1, u2), u3);
    const double scale = std::sqrt(BBQ::innerProduct(u1, u1) * BBQ::innerProduct(u2, u2) *
                                   BBQ::innerProduct(u3, u3));
    return triple < -kPlanarWindow * scale;
}

struct LibraryRecord {
    int key = 0;
    double c[3] = {0, 0, 0}, o[3] = {0, 0, 0}, n[3] = {0, 0, 0}, cb[3] = {0, 0, 0};
    int count = 0;
};

enum class RecordEnd { kComplete, kCutShort, kBadWord };

// Reads the fields after the key.  kCutShort when the file ends inside them
// (fields not reached keep 0); kBadWord when a number field holds a word
// that is no number, with `field` naming that field and `word` the word.
RecordEnd readRecordBody(WordReader& words, LibraryRecord& record, std::string& word, std::string& field) {
    static const char* const kAtoms[4] = {"C", "O", "N", "CB"};
    static const char* const kAxes[3] = {"x", "y", "z"};
    double* triples[4] = {record.c, record.o, record.n, record.cb};
    for (int t = 0; t < 4; ++t) {
        if (!words.next(word)) return RecordEnd::kCutShort;  // the label, any word
        for (int j = 0; j < 3; ++j) {
            if (!words.next(word)) return RecordEnd::kCutShort;
            if (!parseFiniteDouble(word, triples[t][j])) {
                field = std::string(kAtoms[t]) + " " + kAxes[j];
                return RecordEnd::kBadWord;
            }
        }
    }
    if (!words.next(word)) return RecordEnd::kCutShort;
    if (!parseWholeInt(word, record.count)) {
        field = "count";
        return RecordEnd::kBadWord;
    }
    return RecordEnd::kComplete;
}

ATOM templateAtom(const char* name, const double* xyz) {
    ATOM atom(name, -1);
    atom.x = xyz[0];
    atom.y = xyz[1];
    atom.z = xyz[2];
    return atom;
}

}  // namespace

BBQ::BBQ(const std::string& libraryFile) : dataFile(libraryFile) {
    queryPoint = annAllocPt(dimension, 0.0);
    nearestIndex = new ANNidx[neighbourCount];
    nearestDistance = new ANNdist[neighbourCount];
    std::ifstream in(libraryFile.c_str());
    if (in) readLibrary(in);
    buildTree();
}

BBQ::~BBQ() {
    if (searchTree) {
        delete searchTree;
        if (--liveTrees == 0) annClose();
    }
    if (templatePoints) annDeallocPts(templatePoints);
    annDeallocPt(queryPoint);
    delete[] nearestIndex;
    delete[] nearestDistance;
}

void BBQ::readLibrary(std::istream& in) {
    std::vector<std::array<double, 3>> points;
    WordReader words(in);
    LibraryRecord record;
    long recordsRead = 0;
    std::string word, field;
    // A word that is no number where a number belongs ends the reading, and
    // the record holding it is not stored.  Labels are read unchecked and
    // line breaks carry no meaning, so after a damaged word the reader
    // cannot tell a replaced word from a missing or an extra one; reading
    // on could take every later record one field out of step, as templates
    // with their atoms in the wrong places, without another sign.
    const auto stopAt = [&](const std::string& what) {
        std::cerr << "Warning: BBQ library " << dataFile << ": line " << words.line() << ": \"" << word << "\" "
                  << what << "; reading stops there: " << countOf(recordsRead, "record")
                  << " read, the rest of the file is not used" << std::endl;
    };
    while (words.next(word)) {
        if (!parseWholeInt(word, record.key)) {
            // A comment may follow the last record; any other word here
            // is a damaged key.
            if (word[0] != '#') stopAt("is no integer key (record " + std::to_string(recordsRead + 1) + ")");
            break;
        }
        const RecordEnd end = readRecordBody(words, record, word, field);
        if (end == RecordEnd::kBadWord) {
            stopAt("is not a number (the " + field + " of record " + std::to_string(recordsRead + 1) + ")");
            break;
        }
        const bool complete = end == RecordEnd::kComplete;
        if (!complete)
            std::cerr << "Warning: the last record of the BBQ library " << dataFile
                      << " is cut short; its missing fields are taken as 0" << std::endl;
        ++recordsRead;
        int a, b, d;
        if (!unpackKey(record.key, a, b, d)) {
            std::cerr << "Warning: BBQ library " << dataFile << ": key " << record.key
                      << " is no packed window; record skipped" << std::endl;
        } else {
            RESIDUE t;
            t.seq = record.key;
            t.freq = record.count;
            ATOM ca("CA", -1);
            t.addAtom(ca);
            t.addAtom(templateAtom("C", record.c));
            t.addAtom(templateAtom("O", record.o));
            t.addAtom(templateAtom("CB", record.cb));
            t.addAtom(templateAtom("N", record.n));
            keyToTemplate[record.key] = static_cast<int>(templates.size());
            templates.push_back(t);
            points.push_back({static_cast<double>(a), static_cast<double>(b), static_cast<double>(d)});
        }
        if (!complete) break;
        record = LibraryRecord();
    }
    templateCount = static_cast<int>(templates.size());
    pointCapacity = templateCount;
    if (templateCount == 0) return;
    templatePoints = annAllocPts(pointCapacity, dimension);
    for (int t = 0; t < templateCount; ++t)
        for (int j = 0; j < dimension; ++j) templatePoints[t][j] = points[static_cast<std::size_t>(t)][j];
}

void BBQ::buildTree() {
    // With no point ANN would fail at the first search; an empty builder
    // simply reports !loaded() instead.
    if (templateCount == 0) return;
    searchTree = new ANNkd_tree(templatePoints, templateCount, dimension, 1, ANN_KD_SL_MIDPT);
    ++liveTrees;
}

bool BBQ::getSeg(ATOM window[4], int i, const std::vector<RESIDUE>& residues) {
    const int n = static_cast<int>(residues.size());
    if (n < 3 || i < 0 || i >= n) return false;
    // The window's CA atoms, those of residues i - 1 .. i + 2 within the chain.
    const int from = std::max(0, std::min(i - 1, n - 3)), to = std::min(n - 1, std::max(i + 2, 2));
    const ATOM* ca[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = from; k <= to; ++k)
        if (!(ca[k - from] = residues[static_cast<std::size_t>(k)].findAtom(AT_CA))) return false;
    auto at = [&](int k) { return *ca[k - from]; };
    if (i == 0) {
        window[1] = at(0);
        window[2] = at(1);
        window[3] = at(2);
        setReflected(window[0], window[1], window[2], window[3]);
    } else if (i == n - 1) {
        window[0] = at(n - 2);
        window[1] = at(n - 1);
        setReflected(window[3], at(n - 3), window[0], window[1]);
        window[2] = window[3];
    } else if (i == n - 2) {
        window[0] = at(n - 3);
        window[1] = at(n - 2);
        window[2] = at(n - 1);
        setReflected(window[3], window[2], window[1], window[0]);
    } else {
        for (int k = 0; k < 4; ++k) window[k] = at(i - 1 + k);
    }
    return true;
}

int BBQ::calc_index(const ATOM window[4]) {
    if (!searchTree) return -1;
    const double d02 = dist(window[0], window[2]);
    const double d13 = dist(window[1], window[3]);
    double d03 = dist(window[0], window[3]);
    const ATOM u1 = difference(window[1], window[0]);
    const ATOM u2 = difference(window[2], window[1]);
    const ATOM u3 = difference(window[3], window[2]);
    if (leftHanded(u1, u2, u3)) d03 = -d03;
    // Truncated in double: a far-off coordinate must not overflow an int.
    queryPoint[0] = std::trunc(d13 / 0.2);
    queryPoint[1] = std::trunc(d02 / 0.2);
    queryPoint[2] = std::trunc(d03 / 0.2);
    nearestIndex[0] = -1;
    searchTree->annkSearch(queryPoint, neighbourCount, nearestIndex, nearestDistance, searchError);
    const int found = nearestIndex[0];
    // Non-finite distances compare false with everything, so no point is found.
    if (found < 0 || found >= templateCount) return -1;
    const double* p = templatePoints[found];
    return key(static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]));
}

void BBQ::buildLCS(const ATOM window[4]) {
    ATOM e1 = difference(window[1], window[0]);
    ATOM e2 = difference(window[2], window[1]);
    normalize(e1);
    normalize(e2);
    axisX = sum(e1, e2);
    axisY = difference(e1, e2);
    normalize(axisX);
    normalize(axisY);
    axisZ = crossProduct(axisX, axisY);
    rotationRows[0].x = axisX.x, rotationRows[0].y = axisY.x, rotationRows[0].z = axisZ.x;
    rotationRows[1].x = axisX.y, rotationRows[1].y = axisY.y, rotationRows[1].z = axisZ.y;
    rotationRows[2].x = axisX.z, rotationRows[2].y = axisY.z, rotationRows[2].z = axisZ.z;
}

ATOM BBQ::calc_global_position(const ATOM& local) const {
    ATOM out;
    out.name = local.name;
    out.x = innerProduct(rotationRows[0], local);
    out.y = innerProduct(rotationRows[1], local);
    out.z = innerProduct(rotationRows[2], local);
    return out;
}

void BBQ::generate(std::vector<RESIDUE>& residues) {
    const int n = static_cast<int>(residues.size());
    if (!loaded() || n < 3) return;
    // Windows are made of the CA atoms there are: a numbering gap ends the
    // chain as its last residue does and the residue after it starts one
    // (a placeholder's CA, taken as the origin, would make the rebuilt
    // atoms depend on where the file puts the decoy).  A piece of fewer than three
    // residues is left as it was, as a chain that short is.
    for (int first = 0; first < n;) {
        if (!residues[static_cast<std::size_t>(first)].hasAtom(AT_CA)) {
            ++first;
            continue;
        }
        int end = first;
        while (end < n && residues[static_cast<std::size_t>(end)].hasAtom(AT_CA)) ++end;
        if (end - first >= 3) {
            // After a residue the file holds without its CA ("plain" and
            // "simple" decoys keep one), the first residue is no chain start
            // that completion would give an N: it keeps the N it read
            // (deleted as at a chain start, that N would be lost for good).
            const bool afterResidueWithoutCA =
                first > 0 && !residues[static_cast<std::size_t>(first - 1)].isPlaceholder();
            std::vector<RESIDUE> piece(std::make_move_iterator(residues.begin() + first),
                                       std::make_move_iterator(residues.begin() + end));
            generatePiece(piece, afterResidueWithoutCA);
            std::move(piece.begin(), piece.end(), residues.begin() + first);
        }
        first = end;
    }
}

void BBQ::generatePiece(std::vector<RESIDUE>& residues, bool keepFirstN) {
    const int n = static_cast<int>(residues.size());
    // An amide hydrogen read from the file belongs to the N the file gave,
    // which the rebuilt backbone moves: it goes with it, and completion
    // builds one on the rebuilt N (CHARMM-style files name it HN, which the
    // readers keep; written H, it is not read at all).
    for (RESIDUE& residue : residues) {
        residue.deleteAtom("HN");
        residue.deleteAtom("NH");
    }
    // A rebuilt residue gets the atoms of the four it lacks (all of them for
    // a CA trace: the readers add no atoms), in the order CB, C, N, O; each
    // is placed on its own, so the order is only that of the atom list.
    static const char* const kRebuilt[4] = {"CB", "C", "N", "O"};
    // Window i places residue i's C, O and CB and, in residue i's N slot for
    // the moment, the N of residue i + 1.  Which windows found a template,
    // and the N each residue read, decide below what each N becomes.
    std::vector<char> placed(static_cast<std::size_t>(n), 0);
    std::vector<ATOM> readN(static_cast<std::size_t>(n));
    ATOM window[4];
    for (int i = 0; i < n; ++i) {
        RESIDUE& residue = residues[static_cast<std::size_t>(i)];
        if (const ATOM* nAtom = residue.findAtom(AT_N)) readN[static_cast<std::size_t>(i)] = *nAtom;
        if (!getSeg(window, i, residues)) continue;
        const int found = calc_index(window);
        buildLCS(window);
        auto entry = keyToTemplate.find(found);
        if (entry == keyToTemplate.end()) continue;
        const RESIDUE& tmpl = templates[static_cast<std::size_t>(entry->second)];
        const ATOM origin = *residue.findAtom(AT_CA);
        for (const char* name : kRebuilt) {
            if (!residue.hasAtom(name)) residue.addAtom(ATOM(name, residue.seq));
            const ATOM global = calc_global_position(*tmpl.findAtom(atomTypeIndex(name)));
            setPosition(residue.arrAtoms[static_cast<std::size_t>(residue.getAtomIndex(name))], sum(origin, global));
        }
        placed[static_cast<std::size_t>(i)] = 1;
    }

    // Residue k's N is the one window k - 1 placed.  Where that window found
    // no template, residue k keeps the N it read, if any (taking residue
    // k - 1's N then would move k - 1's own file atom onto k).
    for (int k = n - 1; k >= 1; --k) {
        RESIDUE& residue = residues[static_cast<std::size_t>(k)];
        const int pos = residue.getAtomIndex("N");
        if (pos < 0) continue;
        ATOM& slot = residue.arrAtoms[static_cast<std::size_t>(pos)];
        if (placed[static_cast<std::size_t>(k - 1)]) {
            slot = *residues[static_cast<std::size_t>(k - 1)].findAtom(AT_N);
            slot.res_idx = residue.seq;
        } else if (readN[static_cast<std::size_t>(k)].present()) {
            slot = readN[static_cast<std::size_t>(k)];
        } else {
            residue.deleteAtom("N");
        }
    }
    // No window before the first residue places its N: a chain start loses
    // it (completion builds one), a residue after one without CA keeps
    // the N it read, if any.
    if (keepFirstN && readN[0].present()) {
        residues[0].arrAtoms[static_cast<std::size_t>(residues[0].getAtomIndex("N"))] = readN[0];
    } else {
        residues[0].deleteAtom("N");
    }
    for (RESIDUE& residue : residues) {
        if (residue.name != "GLY") continue;
        residue.deleteAtom("CB");
        residue.deleteAtom("N");
    }
}
