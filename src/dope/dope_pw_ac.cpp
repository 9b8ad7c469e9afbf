/*
 * Runs the pair-list DOPE-PW energy in calls that must come in order. init_dopepw reads the
 * settings and the eight coded table files into one zeroed buffer. set_system_for_dopepw lists a
 * structure's atoms by residue. pre_dopepw_calc codes those atoms, counts the pairs and stores a
 * table index for each residue pair of occupied residues. calc_dopepw_energy groups the scored
 * atoms by residue, skips whole groups out of reach, bins each distance and sums the values per
 * residue pair. finish_dopepw frees the buffers, so init_dopepw and pre_dopepw_calc must run again
 * before another energy scores anything.
 */
#include "dope_pw_ac.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include "config_file.h"
#include "text_lines.h"
#include "dope.h"
#include "score_matrix.h"
#include "table_records.h"
#include "tokenizer.h"

namespace {

// First residue a hydrogen bond from four residues earlier makes helical.
constexpr int kFirstBondedHelix = 5;
// Atom pairs of residues at least this far apart are scored.
constexpr int kMinSeparation = 3;
// Atom codes of "HN" and "CB" as atomCodeOf returns them; HN atoms are left out of the scored
// pairs and CB marks a pair as cbPair.
constexpr int kHNCode = 1;
constexpr int kCBCode = 3;
// Pairs of the side-chain class tables without a CB score nothing beyond this.
constexpr double kNoCBReach = 10.0;
// PW_0EEap_ncont scales attractive values only beyond this separation.
constexpr int kAntiparallelScaledAbove = 7;

// Each microsecond field is truncated to whole milliseconds before the subtraction, so {1 s,
// 999500 us} to {2 s, 400 us} gives 1000 + 0 - 999 = 1 ms.
long long millisecondsBetween(const timeval& start, const timeval& end) {
    return static_cast<long long>(end.tv_sec - start.tv_sec) * 1000 + end.tv_usec / 1000 - start.tv_usec / 1000;
}

}  // namespace

const char* const dopepw_ac::dopecodetolet[kAtomCodes] = {"N", "HN", "CA", "CB", "HA2", "HA1", "C", "O"};
const char* const dopepw_ac::aacodetoonelet[kResidueCodes + 1] = {" ", "A", "R", "N", "D", "C", "Q", "E",
                                                                  "G", "H", "I", "L", "K", "M", "F", "P",
                                                                  "S", "T", "W", "Y", "V"};

// The bin sizes stay 0 here; init_dopepw sets each one to cutoff / bins after the settings are
// read.
dopepw_ac::dopepw_ac() {
    for (int t = 0; t < dope_pw::kTableCount; ++t) {
        numbins[t] = kBins;
        distancecutoffs[t] = t < dope_pw::kEEapNcont ? 15.0 : 30.0;
        coeffs[t] = 1.0;
        binsizes[t] = 0.0;
    }
}

// Names must match exactly, so "HA" or any side-chain atom other than CB gets -1 and never scores;
// codes 4 and 5 are never returned.
int dopepw_ac::atomCodeOf(const std::string& name) {
    if (name == "N") return 0;
    if (name == "HN") return kHNCode;
    if (name == "CA") return 2;
    if (name == "CB") return kCBCode;
    if (name == "C") return 6;
    if (name == "O") return 7;
    return -1;
}

// Any code of 20 or above from DOPE's letter map becomes -1.
int dopepw_ac::residueCodeOf(char letter) {
    const int code = DOPE::AALetter2Code(letter);
    return code < kResidueCodes ? code : -1;
}

// Each key is checked against every table name, and the callback assigns each time it runs, so a
// key given twice keeps the last value passed to it.
void dopepw_ac::ReadSettings(std::istream& in, std::string files[dope_pw::kTableCount]) {
    readKeyValueSettings(in, [&](const std::string& key, const std::string& value) {
        for (int t = 0; t < dope_pw::kTableCount; ++t) {
            const std::string tableName = dope_pw::kTableNames[t];
            if (key == tableName + "_Energy parameter file") files[t] = value;
            else if (key == tableName + "_Energy coefficient") coeffs[t] = parseDoublePrefix(value);
        }
        // Cutoffs are whole numbers of angstrom: "12.7" gives 12.
        if (key == "Distance cutoff") {
            // Sets every table from index 0 through k0ANcont; the bin sizes follow these cutoffs
            // only when init_dopepw computes them afterwards.
            for (int t = 0; t <= dope_pw::k0ANcont; ++t) distancecutoffs[t] = parseIntPrefix(value);
        } else if (key == "Distance cutoff 1A2A") {
            distancecutoffs[dope_pw::k1ANcont] = distancecutoffs[dope_pw::k2ANcont] = parseIntPrefix(value);
        } else if (key == "DEBUG") {
            debug = parseIntPrefix(value) != 0;
        } else if (key == "DEBUG2") {
            debug2 = parseIntPrefix(value) != 0;
        }
    });
}

// Returns 0 without reading when t is out of range or the buffer is not yet allocated, which is
// the case before init_dopepw and after finish_dopepw.
long dopepw_ac::LoadTable(std::istream& in, int t, const std::string& source) {
    if (t < 0 || t >= dope_pw::kTableCount || table.empty()) return 0;
    long stored = 0, skipped = 0;
    // The shared reader, not the stream's number parsing: that takes four
    // times the instructions per byte, 0.28 s of the start-up with
    // full-size tables.
    TableRecordReader reader(in, source, 4, kBins, TableRecordReader::Keys::kCodes);
    TableRecord record;
    const auto inside = [](int code, int count) { return code >= 0 && code < count; };
    while (reader.next(record)) {
        const int r1 = record.codes[0], a1 = record.codes[1], r2 = record.codes[2], a2 = record.codes[3];
        if (!inside(r1, kResidueCodes) || !inside(r2, kResidueCodes) || !inside(a1, kAtomCodes) ||
            !inside(a2, kAtomCodes)) {
            ++skipped;
            continue;
        }
        // Offset example: t 1, r1 2, a1 3, r2 5, a2 7 gives 768000 + 76800 + 9600 + 720 + 210 =
        // 855330.
        double* row = table.data() + (t * kTableCells + r1 * kResidue1Stride + r2 * kResidue2Stride + a1 * kAtom1Stride +
                                      a2 * kAtom2Stride);
        // A second record with the same four codes overwrites the first, so the last one in the
        // file wins.
        std::copy(record.values.begin(), record.values.end(), row);
        ++stored;
    }
    if (skipped > 0)
        std::cerr << "dopePW: " << source << ": skipped " << countOf(skipped, "record")
                  << " with a residue code outside 0..19 or an atom code outside 0..7" << std::endl;
    return stored;
}

// A null path becomes an empty path that cannot open, and the defaults are kept. The debug flags
// are reset first, so only this configuration can turn them on.
int dopepw_ac::init_dopepw(const char* path) {
    const std::string configPath = path ? path : "";
    debug = false;
    debug2 = false;
    std::cerr << "        Initializing DOPE-PW..." << std::endl;
    std::cerr << "              Loading Parameter file..." << configPath << std::endl;
    std::string files[dope_pw::kTableCount];
    {
        std::ifstream in(configPath.c_str());
        if (in) ReadSettings(in, files);
        else warnUnopenedFile(configPath, "DOPE-PW keeps its default settings, which name no table file: its energies are 0");
    }
    // The buffer is allocated and zeroed even when no configuration was read, so a table whose
    // file does not open reads 0 in every cell.
    table = dope_pw::tableBuffer(dope_pw::kTableCount * kTableCells);
    for (int t = 0; t < dope_pw::kTableCount; ++t) {
        // numbins is always kBins, so a 15 A cutoff gives 0.5 A bins and a 30 A cutoff gives 1 A
        // bins.
        binsizes[t] = distancecutoffs[t] / numbins[t];
        std::cerr << "  init par file: " << files[t] << std::endl;
        std::ifstream in(files[t].c_str());
        if (in) LoadTable(in, t, files[t]);
        else warnUnopenedFile(files[t], "its table stays 0");
    }
    if (debug2 && !table.empty()) dumpFirstTable();
    std::cerr << "   dopepw_ac Done." << std::endl;
    return 0;
}

void dopepw_ac::dumpFirstTable() const {
    std::string out;
    // Residue codes 0..18 and atom codes 0..6 of PW_EE_cont.
    for (int r1 = 0; r1 < kResidueCodes - 1; ++r1)
        for (int a1 = 0; a1 < kAtomCodes - 1; ++a1)
            for (int r2 = 0; r2 < kResidueCodes - 1; ++r2)
                for (int a2 = 0; a2 < kAtomCodes - 1; ++a2) {
                    // aacodetoonelet holds a blank at index 0, so residue code r is printed with
                    // entry r + 1.
                    dope_pw::appendFormatted(out, "%s(%i) %s(%i) %s(%i) %s(%i)", aacodetoonelet[r1 + 1], r1,
                                             dopecodetolet[a1], a1, aacodetoonelet[r2 + 1], r2, dopecodetolet[a2],
                                             a2);
                    // The offset has no table term, so it reads table 0.
                    const double* row = table.data() + r1 * kResidue1Stride + r2 * kResidue2Stride +
                                        a1 * kAtom1Stride + a2 * kAtom2Stride;
                    for (int k = 0; k < kBins; ++k) dope_pw::appendFormatted(out, " %4.2f ", row[k]);
                    out += '\n';
                }
    dope_pw::writeOut(out);
}

// Atoms are listed residue by residue in ascending position. calc_dopepw_energy depends on this
// order to group atoms by residue and to advance its partner start.
int dopepw_ac::set_system_for_dopepw(bool*, std::vector<RESIDUE>* structure, std::string letters) {
    residues = structure;
    sequence = std::move(letters);
    nres = structure ? static_cast<int>(structure->size()) : 0;
    atom_list.clear();
    atom_residue.clear();
    for (int i = 0; i < nres; ++i)
        for (ATOM& atom : (*structure)[i].arrAtoms) {
            if (atom.name == "SG") continue;
            atom.idx = static_cast<int>(atom_list.size());
            atom_list.push_back(&atom);
            atom_residue.push_back(i);
        }
    natoms = static_cast<int>(atom_list.size());
    // No distances are kept; a structure without atoms still reports the
    // empty distance matrix, as a matrix of its distances would.
    if (natoms == 0) ScoreMatrix().resize(0, 0);
    std::cerr << "done set_system_for_dopepw." << std::endl;
    return 0;
}

int dopepw_ac::pre_dopepw_calc() {
    timeval start{}, end{};
    gettimeofday(&start, nullptr);
    unclassified = false;
    // calc_dopepw_energy checks that this size equals natoms, so an energy computed without this
    // call scores nothing.
    atom_code.resize(natoms);
    // Atoms and non-HN atoms per residue position, for the pair counts.
    std::vector<long long> all(nres + 1, 0), withoutHN(nres + 1, 0);
    for (int k = 0; k < natoms; ++k) {
        atom_code[k] = atomCodeOf(atom_list[k]->name);
        ++all[atom_residue[k]];
        if (atom_code[k] != kHNCode) ++withoutHN[atom_residue[k]];
    }
    // Pairs (k, l) whose residues are at least kMinSeparation apart, from
    // the atoms of residues r + kMinSeparation and later.
    nactivepairs = nupdatepairs = 0;
    long long laterAll = 0, laterWithoutHN = 0;
    // Running from the last residue down, laterAll holds the atoms of residues r + 3 and later.
    // Example: four residues of two atoms each give laterAll 2 only at r 0, so there are 2 x 2 = 4
    // update pairs, all between residues 0 and 3.
    for (int r = nres - 1; r >= 0; --r) {
        if (r + kMinSeparation < nres) {
            laterAll += all[r + kMinSeparation];
            laterWithoutHN += withoutHN[r + kMinSeparation];
        }
        nupdatepairs += all[r] * laterAll;
        nactivepairs += withoutHN[r] * laterWithoutHN;
    }
    gettimeofday(&end, nullptr);
    std::cerr << "\tpre_dopepw_calc#1: " << static_cast<double>(millisecondsBetween(start, end)) << " miliseconds."
              << std::endl;

    pairs.reset(*residues);
    const std::vector<int>& positions = pairs.occupied().positions();
    std::vector<BackboneFrame> frames(nres);
    for (int r : positions) frames[r] = backboneFrame((*residues)[r]);
    pairs.analysePairs(frames);
    for (std::size_t a = 0; a < positions.size(); ++a)
        for (std::size_t b = a + 1; b < positions.size(); ++b) {
            const BackbonePairFlags& f = pairs.at(positions[a], positions[b]);
            // hbond_count is never reset, so it adds both bond directions of every occupied pair
            // over all structures.
            hbond_count += f.coHnBond + f.hnCoBond;
        }
    pairs.markHelices(*residues, kFirstBondedHelix);
    pairs.findStrandLadders();
    pairs.setSegments();

    if (debug) {
        std::string line;
        dope_pw::appendFormatted(line, "Update pairs: %lld\n", nupdatepairs);
        dope_pw::writeOut(line);
    }
    const std::size_t m = positions.size();
    // Indexed by compact positions of the occupied residues, not raw positions. Only cells with a
    // < b and j >= i + 3 are filled; all others stay -1.
    residuePairTable_.assign(m * m, -1);
    for (std::size_t a = 0; a < m; ++a)
        for (std::size_t b = a + 1; b < m; ++b) {
            const int i = positions[a], j = positions[b];
            if (j < i + kMinSeparation) continue;
            int t = 0;
            if (pairs.segmentId[i] == pairs.segmentId[j]) {
                // Within one segment the class of residue i decides: ssClass 0 gives kHHcont, 1
                // gives kEEcont and anything else gives kCCcont.
                t = pairs.ssClass[i] == 0 ? dope_pw::kHHcont : pairs.ssClass[i] == 1 ? dope_pw::kEEcont : dope_pw::kCCcont;
            } else {
                const BackbonePairFlags& f = pairs.at(i, j);
                if (f.strandPairType == 1) t = dope_pw::kEEpNcont;
                else if (f.strandPairType == 2) t = dope_pw::kEEapNcont;
                else t = dope_pw::k0ANcont + f.propWashClass;  // classes 0, 1, 2
            }
            residuePairTable_[a * m + b] = static_cast<signed char>(t);
        }
    return 0;
}

// Gives -1 when either residue is unoccupied or the stored table does not match the current
// occupancy. Because only a < b is stored, pairTable(j, i) gives -1.
int dopepw_ac::pairTable(int i, int j) const {
    const dope_pw::OccupiedResidues& occupied = pairs.occupied();
    const int a = occupied.compactOf(i), b = occupied.compactOf(j);
    const std::size_t m = static_cast<std::size_t>(occupied.count());
    if (a < 0 || b < 0 || residuePairTable_.size() != m * m) return -1;
    return residuePairTable_[a * m + b];
}
// The !(d > 0.0) form also rejects a NaN distance. Example: 0.5 A bins, d 3.3 gives x 6.1, bin 6
// and fraction 0.1; d 0.2 gives x -0.1, floor -1, bin 0 and fraction 0.9.
bool dopepw_ac::locate(int t, double d, bool cbPair, BinRead& read) const {
    if (t >= dope_pw::k0ANcont && !cbPair && d > kNoCBReach) return false;
    if (!(d > 0.0) || !(d < distancecutoffs[t])) return false;
    const double x = d / binsizes[t] - 0.5;
    // d below the cutoff keeps x below 29.5; the test guards the conversion.
    if (!(x < kBins)) return false;
    const double b = std::floor(x);
    read.bin = b > 0.0 ? static_cast<int>(b) : 0;
    read.fraction = x - b;
    return true;
}

double dopepw_ac::energyAt(int t, const double* row, const BinRead& read, double d, bool cbPair,
                           int separation) const {
    // Bin 0 covers every x below 1 and reads row[0] without interpolation, so the fraction is
    // ignored there.
    const double e = read.bin == 0 ? row[0] : dope_pw::betweenBins(row, kBins, read.bin, read.fraction);
    if (t >= dope_pw::k0ANcont) return dope_pw::nonContinuousRule(e, d, cbPair, separation, coeffs[t]);
    // For the antiparallel table, pairs up to seven residues apart use coefficient 1.0 instead of
    // the configured one.
    if (t == dope_pw::kEEapNcont && separation <= kAntiparallelScaledAbove) return dope_pw::continuousRule(e, d, 1.0);
    return dope_pw::continuousRule(e, d, coeffs[t]);
}

double dopepw_ac::pairEnergy(int t, const double* row, double d, bool cbPair, int separation) const {
    BinRead read;
    return locate(t, d, cbPair, read) ? energyAt(t, row, read, d, cbPair, separation) : 0.0;
}

int dopepw_ac::calc_dopepw_energy(double* out) {
    std::cerr << "nactivepairs=" << nactivepairs << "; nupdatepairs=" << nupdatepairs << std::endl;
    dope_pw::PairEnergies energies(pairs.occupied());

    // Atoms that can score: coded, not "HN" (whose pairs score 0), in a
    // residue whose letter has a code.  List order is atom_list order.
    struct Scored {
        dope_pw::Point point;
        int residue;
        std::size_t rowPart1, rowPart2;  // row offset as first / as second partner
        bool isCB;
    };
    std::vector<Scored> scored;
    // Without the tables or a classification of this structure nothing scores.
    const dope_pw::OccupiedResidues& occupied = pairs.occupied();
    const std::size_t m = static_cast<std::size_t>(occupied.count());
    // Stale or missing state (no tables, no pre_dopepw_calc after a new structure, or after
    // finish_dopepw) leaves scored empty, so *out becomes 0.
    const bool classified = !table.empty() && atom_code.size() == static_cast<std::size_t>(natoms) &&
                            occupied.size() == nres && residuePairTable_.size() == m * m;
    for (int k = 0; classified && k < natoms; ++k) {
        const int r = atom_residue[k];
        // A residue beyond the end of the sequence string has no code and does not score.
        const int residueCode = r < static_cast<int>(sequence.size()) ? residueCodeOf(sequence[r]) : -1;
        if (atom_code[k] < 0 || atom_code[k] == kHNCode || residueCode < 0) continue;
        // Both partial offsets are stored, so a pair's cell is t * kTableCells + rowPart1 of the
        // first atom + rowPart2 of the second.
        scored.push_back({dope_pw::pointOf(*atom_list[k]), r, residueCode * kResidue1Stride + atom_code[k] * kAtom1Stride,
                          residueCode * kResidue2Stride + atom_code[k] * kAtom2Stride, atom_code[k] == kCBCode});
    }
    // The scored atoms by residue: group g holds scored[begin[g]] up to
    // scored[begin[g + 1]], all of residue groupResidue[g], inside ball[g].
    std::vector<int> groupResidue;
    std::vector<std::size_t> begin;
    std::vector<dope_pw::Ball> ball;
    std::vector<dope_pw::Point> points;
    // The loop runs one step past the end to close the last group, so begin ends with
    // scored.size() and begin[g + 1] exists for every group. Example: residues 0, 0, 2 give begin
    // {0, 2, 3} and groupResidue {0, 2}.
    for (std::size_t k = 0; k <= scored.size(); ++k) {
        if (k < scored.size() && !groupResidue.empty() && scored[k].residue == groupResidue.back()) continue;
        if (!groupResidue.empty()) {
            points.clear();
            for (std::size_t q = begin.back(); q < k; ++q) points.push_back(scored[q].point);
            ball.emplace_back();
            ball.back().cover(points);
        }
        begin.push_back(k);
        if (k < scored.size()) groupResidue.push_back(scored[k].residue);
    }

    // The cells of all pairs of one atom are located first and read after:
    // the reads then overlap instead of waiting for memory one by one.  The
    // sums keep the pair order.
    struct Pending {
        const double* row;
        BinRead read;
        double d;
        int t;
        int partner;
        bool cbPair;
    };
    std::vector<Pending> pending;
    double total = 0.0;
    std::size_t firstPartnerGroup = 0;
    for (std::size_t p = 0; p < scored.size(); ++p) {
        const Scored& a = scored[p];
        // scored is in ascending residue order, so this start only moves forward. Each atom meets
        // only residues at least three later, and each pair is counted once.
        while (firstPartnerGroup < groupResidue.size() && groupResidue[firstPartnerGroup] < a.residue + kMinSeparation)
            ++firstPartnerGroup;
        const std::size_t rowOfA = static_cast<std::size_t>(occupied.compactOf(a.residue)) * m;
        pending.clear();
        for (std::size_t g = firstPartnerGroup; g < groupResidue.size(); ++g) {
            // The partner is at least three residues later, so this is a filled upper-triangle
            // cell and never -1.
            const int t = residuePairTable_[rowOfA + occupied.compactOf(groupResidue[g])];
            // No pair of table t scores at or beyond its cutoff.
            if (ball[g].beyond(a.point, std::max(distancecutoffs[t], 0.0))) continue;
            for (std::size_t q = begin[g]; q < begin[g + 1]; ++q) {
                const Scored& b = scored[q];
                const double d = dope_pw::distance(a.point, b.point);
                const bool cbPair = a.isCB || b.isCB;
                Pending pair{table.data() + t * kTableCells + a.rowPart1 + b.rowPart2, {}, d, t, b.residue, cbPair};
                if (!locate(t, d, cbPair, pair.read)) continue;
                // A compiler builtin that only hints the cell into cache; it does not change any
                // value.
                __builtin_prefetch(pair.row + pair.read.bin);
                pending.push_back(pair);
            }
        }
        for (const Pending& pair : pending) {
            const double e = energyAt(pair.t, pair.row, pair.read, pair.d, pair.cbPair, pair.partner - a.residue);
            // Sums into the residue-pair table that write() prints below.
            energies.at(a.residue, pair.partner) += e;
            total += e;
        }
    }

    energies.write();
    *out = total;
    return 0;
}

int dopepw_ac::finish_dopepw() {
    table = ZeroedCells();
    // Swapping with empty vectors releases their memory, which clear() would keep.
    std::vector<int>().swap(atom_code);
    std::vector<int>().swap(atom_residue);
    std::vector<signed char>().swap(residuePairTable_);
    pairs.reset(0);
    return 0;
}

void dopepw_ac::print_pair_data(int k, int l) {
    if (k < 0 || l < 0 || k >= natoms || l >= natoms || !residues) return;
    // Before pre_dopepw_calc fills atom_code, the code is worked out from the atom name.
    const auto code = [&](int m) { return m < static_cast<int>(atom_code.size()) ? atom_code[m] : atomCodeOf(atom_list[m]->name); };
    std::string text;
    dope_pw::appendFormatted(text, "%s:%s(%i) %s:%s(%i) %i %i", (*residues)[atom_residue[k]].name.c_str(),
                             atom_list[k]->name.c_str(), code(k), (*residues)[atom_residue[l]].name.c_str(),
                             atom_list[l]->name.c_str(), code(l), atom_residue[k] + 1, atom_residue[l] + 1);
    dope_pw::writeOut(text);
}
