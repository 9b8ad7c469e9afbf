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

namespace {
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.length() >= suffix.length() && s.compare(s.length() - suffix.length(), suffix.length(), suffix) == 0;
}

// The one line on standard error for a decoy the secondary-structure rule
// skips: a decoy of one residue, or a "simple" decoy whose -s letters,
// counted by residue number, do not reach past its first residue `first`.
std::string ssSkipMessage(const std::string& path, std::size_t letters, std::size_t residues, long long first) {
    std::ostringstream out;
    out << "WARNING: " << path << ": decoy skipped: ";
    if (first <= 1)
        out << "a decoy of " << residues << " residue" << (residues == 1 ? "" : "s") << " is not scored";
    else
        out << "its first residue is numbered " << first << ", and the secondary-structure string (" << letters
            << " letters: the -s prediction padded to the decoy's " << residues
            << " residues) holds no letter past that number";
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
// this one line on standard error.  Over a list of 502 chains, 20 decoys
// vanished without a word (CA traces the "simple" rule dropped).
void noRMSD(const std::string& name, const std::string& why) {
    std::cerr << "No RMSD for " << name << ": " << why << std::endl;
}

void reportEmpty(const std::string& path, const std::string& why) {
    if (!why.empty()) std::cerr << "WARNING: " << path << ": no residue read: " << why << std::endl;
}

}  // namespace

void runDecoyLoop(BBQ* bbq, RamaTypology* typology, std::ostream* traceOut) {
    bool nativeRead = false, nativeUsable = false;
    std::string whyNativeEmpty;
    CATrace nativeTrace, decoyTrace;
    for (const std::string& name : seqs) {
        if (endsWith(name, ".bak")) continue;
        std::cerr << "Protein file: " << name << std::endl;
        const std::string path = decoyPath(settings.dir, name);

        // RMSD needs nothing but the CA atoms, read from decoy and native
        // alike (readCATrace): neither scoring reader's residues (the
        // "simple" reader's for the decoy, the PDB reader's, which ends a
        // chain at a residue without CA, for the native) pair as the files
        // number them.
        if (settings.rmsdMode && settings.traceOutFile.empty() && !settings.sequenceOnly) {
            std::string whyEmpty;
            if (!readCATrace(path, decoyTrace, true, &whyEmpty)) {
                noRMSD(name, "no residue read from " + path + (whyEmpty.empty() ? "" : ": " + whyEmpty));
                continue;
            }
            if (settings.native.empty()) {
                noRMSD(name, "no native structure given (-n)");
                continue;
            }
            // The native does not change during the run: read it once,
            // not again for each of thousands of decoys.
            if (!nativeRead) {
                nativeUsable = readCATrace(settings.native, nativeTrace, true, &whyNativeEmpty);
                nativeRead = true;
            }
            if (!nativeUsable)
                noRMSD(name, "no residue read from the native " + settings.native +
                                 (whyNativeEmpty.empty() ? "" : ": " + whyNativeEmpty));
            else if (!printRMSDToNative(name, decoyTrace, nativeTrace))
                noRMSD(name, "no residue with a CA in both the decoy and the native " + settings.native);
            continue;
        }

        int ssFirst = 1;
        int firstResidue = 1;
        std::string whyEmpty;
        switch (settings.inputFormat) {
            case kFormatPlain:
                GetConformationPlain(path, g_backbone, &whyEmpty);
                reportEmpty(path, whyEmpty);
                break;
            case kFormatSimple: {
                ssFirst = -1;
                int taken = GetConformationTarqe(path, ssFirst, g_backbone, &whyEmpty);
                if (taken < 0) {
                    if (settings.rmsdMode)
                        noRMSD(name, "no residue read from " + path + (whyEmpty.empty() ? "" : ": " + whyEmpty));
                    else
                        reportEmpty(path, whyEmpty);
                    continue;
                }
                // RMSD needs nothing but the CA atoms: a CA trace, which
                // the rule below would drop, is compared like any decoy.
                if (taken <= 9 && !settings.rmsdMode) {
                    std::cerr << "WARNING: " << path << ": decoy skipped: " << taken
                              << " lines name N, C, O or CB; a \"simple\" decoy needs 10 or more" << std::endl;
                    continue;
                }
                // "Simple" decoys are scored as read, by design; -b 1 went
                // on echoing "useBBQ: 1" while every result was -b 0's.
                if (settings.useBBQ)
                    std::cerr << "WARNING: " << path << ": -b 1 is switched off: \"simple\" decoys (-p simple) are "
                                 "not rebuilt, this one and every later one scored as read" << std::endl;
                settings.useBBQ = 0;
                break;
            }
            default:
                firstResidue = GetConformation(path, g_backbone);
                break;
        }

        if (!settings.traceOutFile.empty()) {
            if (traceOut) writeTarqeFormat(*traceOut, 0.0, g_backbone);
            continue;
        }
        if (g_backbone.empty()) {
            if (settings.rmsdMode)
                noRMSD(name, "no residue read from " + path);
            else
                std::cerr << "Empty Protein file: " << path << std::endl;
            continue;
        }
        if (settings.sequenceOnly) {
            GenerateSequenceFile(name, g_backbone);
            continue;
        }
        if (settings.matrixMode) {
            // Rows follow the kept decoys, so the matrix file names them
            // from matrixNames: a skipped name must not shift the rows.
            g_backbones.emplace_back();
            // The file's own CA atoms, read as the RMSD mode reads them, so
            // that both modes pair the same residues.  A "plain" file has
            // no numbers but its reader's, and the segment deviation
            // (-S) counts the reader's entries.
            if (settings.inputFormat == kFormatPlain || !refine_segments.empty())
                extractCATrace(g_backbone, g_backbones.back());
            else
                readCATrace(path, g_backbones.back(), false);
            matrixNames.push_back(name);
            const int kept = static_cast<int>(g_backbones.size());
            std::cerr << std::endl << "totally " << kept << " decoys..." << std::endl;
            const int c = kept - 1;
            const CATrace& current = g_backbones.back();
            for (int j = 0; j < c; ++j) {
                double v = refine_segments.empty() ? GenerateRMSDFile(name, g_backbones[j], current, 0)
                                                   : quickRMSD(g_backbones[j], current);
                dists(j, c) = v;
                dists(c, j) = v;
            }
        }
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
        // no letters to align, only blanks: cut, they made a "simple" decoy
        // numbered from 200 with 58 residues vanish without a word (58
        // blanks do not reach past 200) and gave one numbered from 5 five
        // blanks fewer than the same chain numbered from 1.
        // A decoy numbered from 0 or below is not cut either: it needs a
        // letter past its first residue like one numbered from 1 (a single
        // residue numbered 0 was scored, against the one-residue rule).
        const bool cut = ssFirst > 1 && !settings.ssPrediction.empty();
        const long long needed = cut ? ssFirst : 1;
        if (static_cast<long long>(ssScored.length()) <= needed) {
            std::cerr << ssSkipMessage(path, ss.length(), n, cut ? ssFirst : 1) << std::flush;
            continue;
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
}
