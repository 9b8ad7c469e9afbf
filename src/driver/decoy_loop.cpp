#include "decoy_loop.h"
#include "result_line.h"

#include <iostream>
#include <sstream>

#include "bbq.h"
#include "completion.h"
#include "decoy_path.h"
#include "driver_state.h"
#include "energy_names.h"
#include "pdb_reader.h"
#include "rmsd_lists.h"
#include "scoring_function.h"
#include "structure_formats.h"
#include "term_weights.h"
#include "text_lines.h"

namespace {
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.length() >= suffix.length() && s.compare(s.length() - suffix.length(), suffix.length(), suffix) == 0;
}

// The one line on standard error for a decoy the secondary-structure rule
// skips, naming the decoy as its result line would: a decoy of one
// residue, or a "simple" decoy whose -s letters, counted by residue number,
// do not reach past its first residue `first`.
std::string ssSkipMessage(const std::string& name, std::size_t letters, std::size_t residues, long long first) {
    std::ostringstream out;
    out << "WARNING: " << name << ": decoy skipped: ";
    if (first <= 1)
        out << "a decoy of " << countOf(static_cast<long long>(residues), "residue") << " is not scored";
    else
        out << "its first residue is numbered " << first << ", and the secondary-structure string ("
            << countOf(static_cast<long long>(letters), "letter") << ": the -s prediction padded to the decoy's "
            << countOf(static_cast<long long>(residues), "residue") << ") holds no letter past that number";
    out << "\n";
    return out.str();
}

}  // namespace

void writeResidueTable(std::ostream& out, std::size_t n) {
    out << "\nRES# ";
    for (const auto& entry : mScoringFunctionList) out << entry.first->termName << "   ";
    out << std::endl;
    for (std::size_t r = 0; r < n; ++r) {
        out << r << " ";
        for (const auto& entry : mScoringFunctionList) {
            const std::vector<double>& energies = entry.first->residueEnergies;
            // Terms that keep no per-residue energies (or fewer than n) show 0.
            out << (r < energies.size() ? energies[r] : 0.0) << " ";
        }
        out << std::endl;
    }
}

namespace {

// The RMSD mode accounts for every decoy it is given: one RMSD line, or
// this one line on standard error, so that no decoy of a long list (CA
// traces among them) goes without a word.
void noRMSD(const std::string& name, const std::string& why) {
    std::cerr << "No RMSD for " << name << ": " << why << std::endl;
}

void reportEmpty(const std::string& name, const std::string& why) {
    if (!why.empty()) std::cerr << "WARNING: " << name << ": no residue read: " << why << std::endl;
}

std::string withReason(const std::string& what, const std::string& why) {
    return why.empty() ? what : what + ": " + why;
}

// The native of the RMSD mode, read once (it does not change during the
// run: not again for each of thousands of decoys).
struct NativeTrace {
    bool read = false, usable = false;
    std::string whyEmpty;
    CATrace trace;
};

// The RMSD mode (-p tarqeRMSD with -n): one line per decoy.  RMSD needs
// nothing but the CA atoms, read from decoy and native alike (readCATrace,
// the residues every reader takes, paired by chain, number and code).
void rmsdToNative(const std::string& name, const std::string& path, NativeTrace& native, CATrace& decoy) {
    const std::string label = decoyLabel(name, path);
    std::string whyEmpty;
    if (!readCATrace(path, decoy, true, &whyEmpty, label)) {
        noRMSD(label, withReason("no residue read", whyEmpty));
        return;
    }
    if (settings.native.empty()) {
        noRMSD(label, "no native structure given (-n)");
        return;
    }
    if (!native.read) {
        native.usable = readCATrace(settings.native, native.trace, true, &native.whyEmpty);
        native.read = true;
    }
    if (!native.usable)
        noRMSD(label, withReason("no residue read from the native " + settings.native, native.whyEmpty));
    else if (!printRMSDToNative(name, decoy, native.trace, settings.native))
        noRMSD(label, "no residue with a CA in both the decoy and the native " + settings.native);
}

// Pairs of the distance matrix whose residue names mostly differ
// (namesMostlyDiffer): one warning at the end of the run, naming the first.
struct MismatchedPairs {
    long count = 0;
    std::string first, second;
};

// The distance-matrix mode (-M): the decoy's CA trace joins the matrix, with
// its RMSD to every decoy kept before it.  Rows follow the kept decoys, so
// the matrix file names them from matrixNames: a skipped name must not
// shift the rows.
void addToMatrix(const std::string& name, const std::string& path, MismatchedPairs& mismatched) {
    const std::string label = decoyLabel(name, path);
    g_backbones.emplace_back();
    CATrace& current = g_backbones.back();
    // The file's own CA atoms, read as the RMSD mode reads them, so that
    // both modes pair the same residues.  A "plain" file has no numbers but
    // its reader's, and the segment deviation (-S) counts the reader's
    // entries.
    std::string whyEmpty;
    if (settings.inputFormat == kFormatPlain || !refine_segments.empty())
        extractCATrace(g_backbone, current);
    else
        readCATrace(path, current, false, &whyEmpty, label);
    const bool empty = current.byKey.empty();
    if (empty)
        std::cerr << "WARNING: " << label << ": no CA trace for the distance matrix"
                  << (whyEmpty.empty() ? std::string() : " (" + whyEmpty + ")")
                  << "; its distance to every other decoy is written as 10000.0000" << std::endl;
    matrixNames.push_back(name);
    const int kept = static_cast<int>(g_backbones.size());
    std::cerr << std::endl << "totally " << kept << " decoys..." << std::endl;
    const int c = kept - 1;
    for (int j = 0; j < c; ++j) {
        const CATrace& earlier = g_backbones[static_cast<std::size_t>(j)];
        double v;
        if (refine_segments.empty()) {
            int paired = 0, differing = 0;
            v = GenerateRMSDFile(name, earlier, current, 0, &paired, &differing);
            if (paired == 0 && !empty && !earlier.byKey.empty())
                std::cerr << "WARNING: " << matrixNames[static_cast<std::size_t>(j)] << " and " << name
                          << " share no residue with a CA; their distance is written as 10000.0000" << std::endl;
            if (namesMostlyDiffer(paired, differing) && mismatched.count++ == 0) {
                mismatched.first = matrixNames[static_cast<std::size_t>(j)];
                mismatched.second = name;
            }
        } else {
            v = quickRMSD(earlier, current);
        }
        dists(j, c) = v;
        dists(c, j) = v;
    }
}

void reportMismatchedPairs(const MismatchedPairs& mismatched) {
    if (mismatched.count == 0) return;
    std::cerr << "WARNING: distance matrix: residue names differ in more than half of the paired residues of "
              << countOf(mismatched.count, "pair") << " of decoys, the first " << mismatched.first << " and "
              << mismatched.second << ", so those are different proteins or are numbered differently" << std::endl;
}

// Reads the decoy into g_backbone in the run's format.  False when the
// decoy is skipped (said on standard error).  `ssFirst` gets the first
// residue number of a "simple" decoy, `firstResidue` that of a PDB decoy.
bool readDecoy(const std::string& name, const std::string& path, int& ssFirst, int& firstResidue) {
    const std::string label = decoyLabel(name, path);
    std::string whyEmpty;
    switch (settings.inputFormat) {
        case kFormatPlain:
            GetConformationPlain(path, g_backbone, &whyEmpty, label);
            reportEmpty(label, whyEmpty);
            return true;
        case kFormatSimple: {
            ssFirst = -1;
            const int taken = GetConformationTarqe(path, ssFirst, g_backbone, &whyEmpty, label);
            if (taken < 0) {
                if (settings.rmsdMode)
                    noRMSD(label, withReason("no residue read", whyEmpty));
                else
                    reportEmpty(label, whyEmpty);
                return false;
            }
            // RMSD needs nothing but the CA atoms: a CA trace, which the
            // rule below would drop, is compared like any decoy.
            if (taken <= 9 && !settings.rmsdMode) {
                std::cerr << "WARNING: " << label << ": decoy skipped: " << countOf(taken, "line")
                          << (taken == 1 ? " names" : " name") << " N, C, O or CB; a \"simple\" decoy needs 10 or more"
                          << std::endl;
                return false;
            }
            // "Simple" decoys are scored as read, by design: -b 1 is
            // switched off, and the user is told so, since the option's echo
            // said otherwise.
            if (settings.useBBQ)
                std::cerr << "WARNING: " << label << ": -b 1 is switched off: \"simple\" decoys (-p simple) are "
                             "not rebuilt, this one and every later one scored as read" << std::endl;
            settings.useBBQ = 0;
            return true;
        }
        default:
            firstResidue = GetConformation(path, g_backbone, label);
            return true;
    }
}

// Completes and scores the decoy in g_backbone and prints its result line.
void scoreDecoy(const std::string& name, BBQ* bbq, RamaTypology* typology, int ssFirst, int firstResidue) {
    if (settings.useBBQ && bbq) bbq->generate(g_backbone);

    std::string ss = settings.ssPrediction;
    std::string seq;
    AddHN2backbone(g_backbone, name, seq, ss, settings.useBBQ, typology);

    std::string ssScored = ss;
    const std::size_t n = g_backbone.size();
    std::cerr << "Calculating..." << ssScored.length() << ":" << n << std::endl;
    // `seq` already holds one letter per residue, gap placeholders
    // included: completion appended them to the empty string.

    // A "simple" decoy's -s letters are read by residue number, so the
    // string is cut to start at its first residue.  Without -s there are
    // no letters to align, only blanks, and nothing is cut: cut, they
    // would make a "simple" decoy numbered from 200 with 58 residues vanish
    // (58 blanks do not reach past 200), and give one numbered from 5 five
    // blanks fewer than the same chain numbered from 1.
    // A decoy numbered from 0 or below is not cut either: it needs a
    // letter past its first residue like one numbered from 1 (so that a
    // single residue numbered 0 is not scored, as the one-residue rule
    // says).
    const bool cut = ssFirst > 1 && !settings.ssPrediction.empty();
    const long long needed = cut ? ssFirst : 1;
    if (static_cast<long long>(ssScored.length()) <= needed) {
        std::cerr << ssSkipMessage(name, ss.length(), n, cut ? ssFirst : 1) << std::flush;
        return;
    }
    if (cut) {
        std::size_t from = static_cast<std::size_t>(ssFirst - 1);
        std::size_t len = std::min(n, ss.length() - static_cast<std::size_t>(ssFirst));
        ssScored = ss.substr(from, len);
    }

    std::cout << name << " ";
    ResultLine line(std::cout);
    double total = 0.0;
    for (const auto& entry : mScoringFunctionList) {
        ScoringFunction* term = entry.first.get();
        term->residueOutput = settings.residueTable;
        term->startResidue = firstResidue;
        term->decoyName = name;
        double e = term->evaluate(seq, ssScored, g_backbone, 0);
        total += weightedEnergy(term, entry.second, e, NEFF);
    }
    if (settings.residueTable != 0) writeResidueTable(std::cout, n);
    std::cout << "Energy= " << total << " ";
    if (settings.energyNumber == kCombinedEnergy)
        std::cout << "#" << mScoringFunctionList.size() << ":" << n << " ";
    line.finish();
    std::cout << std::endl;
}

}  // namespace

void runDecoyLoop(BBQ* bbq, RamaTypology* typology, std::ostream* traceOut) {
    NativeTrace native;
    CATrace decoyTrace;
    MismatchedPairs mismatched;
    for (const std::string& name : seqs) {
        if (endsWith(name, ".bak")) continue;
        std::cerr << "Protein file: " << name << std::endl;
        const std::string path = decoyPath(settings.dir, name);

        if (settings.rmsdMode && settings.traceOutFile.empty() && !settings.sequenceOnly) {
            rmsdToNative(name, path, native, decoyTrace);
            continue;
        }
        int ssFirst = 1;
        int firstResidue = 1;
        if (!readDecoy(name, path, ssFirst, firstResidue)) continue;
        if (!settings.traceOutFile.empty()) {
            if (traceOut) writeTarqeFormat(*traceOut, 0.0, g_backbone);
            continue;
        }
        if (g_backbone.empty()) {
            if (settings.rmsdMode)
                noRMSD(decoyLabel(name, path), "no residue read");
            else
                std::cerr << "Empty Protein file: " << decoyLabel(name, path) << std::endl;
            continue;
        }
        if (settings.sequenceOnly) {
            GenerateSequenceFile(name, g_backbone);
            continue;
        }
        if (settings.matrixMode) addToMatrix(name, path, mismatched);
        scoreDecoy(name, bbq, typology, ssFirst, firstResidue);
    }
    reportMismatchedPairs(mismatched);
}
