// Every Tarqe energy of a real structure is unchanged by a rigid rotation
// and translation of its coordinates, and by where its numbering starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "completion.h"
#include "pdb_reader.h"
#include "record_builders.h"
#include "tarqe_electro.h"
#include "tarqe_fixtures.h"
#include "tarqe_pair.h"
#include "tarqe_profile.h"
#include "tarqe_short.h"
#include "tarqe_stiff_hb.h"
#include "test_support.h"

using namespace tarqe_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;
using testing_support::moveRigidly;

namespace {

// BPTI (58 residues numbered 1 to 58, no gaps) scored by every Tarqe energy
// with smooth made-up tables: contact distances around 6.5 A, so that it
// has clashes, contacts and pairs out of reach.
class TarqeRealStructure : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string ca13 =
            dir.write("CA13", ca13File([](int a, int b, int s) { return 0.1 * a - 0.05 * b + s; }));
        const std::string ca14 =
            dir.write("CA14", ca14File([](int a, int b, int k) { return std::sin(0.7 * k) + 0.01 * (a - b); }));
        const std::string ca15 =
            dir.write("CA15", ca15File([](int a, int, int k) { return std::cos(0.5 * k) - 0.5 + 0.02 * a; }));
        const std::string contact3 = dir.write(
            "contact3", contact3File([](int r, int c, int k) { return -0.5 + 0.05 * (r - c) + 0.1 * k; },
                                     [](int r, int c, int k) { return 6.5 + 0.05 * (r + c) - 0.3 * k; }));
        // The zero-count cells differ by type, so that a residue scored or
        // left out shows in the profile energy.
        const std::string profileTable = dir.write(
            "profile", profileFile([](int x, int y, int z, int r) { return 0.1 * x - 0.2 * y + 0.05 * z - 0.01 * r; }));
        std::string centroids;
        for (int k = 0; k < 20; ++k)
            if (arrResidueName[k] != "GLY") centroids += arrResidueName[k] + "\n0 0.8 1.5 0 0.9 1.4\n";
        CapturedStreams quiet;
        ReadSideChainComm(dir.write("sidechain.comm", centroids));
        shortTerm->ReadE13Comm(ca13);
        shortTerm->ReadE14Comm(ca14);
        shortTerm->ReadE14hComm(ca14);
        shortTerm->ReadE15Comm(ca15);
        shortTerm->ReadE15sComm(ca15);
        pair->Init(contact3, ca15);
        profile->Init(contact3, profileTable);
        cocn->Init(contact3, profileTable);
        prediction.replace(15, 10, "EEEEEEEEEE");
        prediction.replace(27, 6, "SEEEEE");
        prediction.replace(46, 10, "HHHHHHHHHH");
    }
    void TearDown() override { mSideChainCenters.clear(); }

    // BPTI as its file holds it, with residue r renumbered r + shift.
    std::vector<RESIDUE> bpti(int shift = 0) {
        const std::string file = testing_support::readFile(testing_support::dataFile("bpti.pdb"));
        std::string text;
        for (const std::string& line : testing_support::lines(file)) {
            if (line.compare(0, 4, "ATOM") != 0) continue;
            char number[16];
            std::snprintf(number, sizeof number, "%4d", std::stoi(line.substr(22, 4)) + shift);
            text += line.substr(0, 22) + number + line.substr(26) + "\n";
        }
        std::vector<RESIDUE> residues;
        CapturedStreams quiet;
        EXPECT_EQ(GetConformation(dir.write("decoy.pdb", text), residues), 1 + shift);
        return residues;
    }

    struct Scores {
        std::vector<const char*> names;
        std::vector<double> values;
    };
    // Every energy of the decoy after completion; `ss` is the prediction
    // by entry.
    Scores score(std::vector<RESIDUE> residues, std::string ss) {
        std::string seq, padded;
        CapturedStreams quiet;
        AddHN2backbone(residues, "decoy", seq, padded, 0, nullptr);
        ScoringByTarqeStiff stiff;
        ScoringByTarqeHB hb;
        ScoringByTarqeElectro electro;
        const std::pair<const char*, std::function<double()>> energies[] = {
            {"short13", [&] { shortTerm->evaluate(seq, ss, residues, 0); return shortTerm->sumE13; }},
            {"short14", [&] { shortTerm->evaluate(seq, ss, residues, 0); return shortTerm->sumE14; }},
            {"short15", [&] { shortTerm->evaluate(seq, ss, residues, 0); return shortTerm->sumE15; }},
            {"pair", [&] { return pair->evaluate(seq, ss, residues, 0); }},
            {"profile", [&] { return profile->evaluate(seq, ss, residues, 0); }},
            {"cocn", [&] { return cocn->evaluate(seq, ss, residues, 0); }},
            {"stiff", [&] { return stiff.evaluate(seq, ss, residues, 0); }},
            {"hb", [&] { return hb.evaluate(seq, ss, residues, 0); }},
            {"electro", [&] { return electro.evaluate(seq, ss, residues, 0); }},
        };
        Scores scores;
        for (const auto& energy : energies) {
            scores.names.push_back(energy.first);
            scores.values.push_back(energy.second());
        }
        return scores;
    }

    TempDir dir;
    std::unique_ptr<ScoringByTarqeShort> shortTerm = std::make_unique<ScoringByTarqeShort>();
    std::unique_ptr<ScoringByTarqePair> pair = std::make_unique<ScoringByTarqePair>();
    std::unique_ptr<ScoringByTarqeProfile> profile = std::make_unique<ScoringByTarqeProfile>();
    std::unique_ptr<ScoringByTarqeCOCN> cocn = std::make_unique<ScoringByTarqeCOCN>();
    // A made-up prediction of residues 1 to 58, with a strand, a helix and
    // an 'S'-led strand.
    std::string prediction = std::string(58, 'C');
};

TEST_F(TarqeRealStructure, EnergiesAreUnchangedByARigidMotion) {
    const std::vector<RESIDUE> original = bpti();
    ASSERT_EQ(original.size(), 58u);
    std::vector<RESIDUE> moved = original;
    moveRigidly(moved);
    ASSERT_GT(std::fabs(moved[10].arrAtoms[0].x - original[10].arrAtoms[0].x), 1.0);
    const Scores before = score(original, prediction), after = score(moved, prediction);
    for (std::size_t k = 0; k < before.names.size(); ++k) {
        EXPECT_GT(std::fabs(before.values[k]), 0.1) << before.names[k];
        // Single-precision coordinates: six significant digits.
        EXPECT_NEAR(before.values[k], after.values[k], 1e-5 * std::fabs(before.values[k])) << before.names[k];
    }
}

// The reader puts residue r at entry r - 1, after empty placeholders for
// the numbers below the first: numbered from 101, BPTI's first residue is
// entry 100.  The same chain must score the same to the last bit wherever
// its numbering starts (the prediction is given by residue number, so it
// moves with the chain).  Counting from entry 0, the pair term would let
// the second residue of a chain numbered from 2 take part, the profile sum
// would take in the first residue of a chain numbered from 2 on, and the
// contact number would take 1.9 per placeholder.
TEST_F(TarqeRealStructure, EnergiesDoNotDependOnWhereTheNumberingStarts) {
    const Scores fromOne = score(bpti(), prediction);
    for (int first : {2, 3, 4, 101}) {
        const std::vector<RESIDUE> renumbered = bpti(first - 1);
        ASSERT_EQ(renumbered.size(), static_cast<std::size_t>(57 + first));
        const Scores scores = score(renumbered, std::string(static_cast<std::size_t>(first - 1), ' ') + prediction);
        for (std::size_t k = 0; k < fromOne.names.size(); ++k)
            EXPECT_EQ(scores.values[k], fromOne.values[k]) << fromOne.names[k] << " numbered from " << first;
    }
}

}  // namespace
