// Every Tarqe energy of a real structure is unchanged by a rigid rotation
// and translation of its coordinates.
#include <gtest/gtest.h>

#include <cmath>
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

TEST(TarqeRigidMotion, EnergiesOfARealStructureAreUnchanged) {
    TempDir dir;
    // Smooth made-up tables: contact distances around 6.5 A, so that BPTI
    // has clashes, contacts and pairs out of reach.
    const std::string ca13 = dir.write("CA13", ca13File([](int a, int b, int s) { return 0.1 * a - 0.05 * b + s; }));
    const std::string ca14 = dir.write("CA14", ca14File([](int a, int b, int k) { return std::sin(0.7 * k) + 0.01 * (a - b); }));
    const std::string ca15 = dir.write("CA15", ca15File([](int a, int, int k) { return std::cos(0.5 * k) - 0.5 + 0.02 * a; }));
    const std::string contact3 = dir.write(
        "contact3", contact3File([](int r, int c, int k) { return -0.5 + 0.05 * (r - c) + 0.1 * k; },
                                 [](int r, int c, int k) { return 6.5 + 0.05 * (r + c) - 0.3 * k; }));
    const std::string profileTable =
        dir.write("profile", profileFile([](int x, int y, int z, int r) { return 0.1 * x - 0.2 * y + 0.05 * z - 0.01 * r; }));
    std::string centroids;
    for (int k = 0; k < 20; ++k)
        if (arrResidueName[k] != "GLY") centroids += arrResidueName[k] + "\n0 0.8 1.5 0 0.9 1.4\n";

    std::vector<RESIDUE> original;
    auto shortTerm = std::make_unique<ScoringByTarqeShort>();
    auto pair = std::make_unique<ScoringByTarqePair>();
    auto profile = std::make_unique<ScoringByTarqeProfile>();
    auto cocn = std::make_unique<ScoringByTarqeCOCN>();
    {
        CapturedStreams quiet;
        ReadSideChainComm(dir.write("sidechain.comm", centroids));
        ASSERT_GT(GetConformation(testing_support::dataFile("bpti.pdb"), original), -1);
        shortTerm->ReadE13Comm(ca13);
        shortTerm->ReadE14Comm(ca14);
        shortTerm->ReadE14hComm(ca14);
        shortTerm->ReadE15Comm(ca15);
        shortTerm->ReadE15sComm(ca15);
        pair->Init(contact3, ca15);
        profile->Init(contact3, profileTable);
        cocn->Init(contact3, profileTable);
    }
    ASSERT_EQ(original.size(), 58u);
    std::vector<RESIDUE> moved = original;
    moveRigidly(moved);
    ASSERT_GT(std::fabs(moved[10].arrAtoms[0].x - original[10].arrAtoms[0].x), 1.0);

    // A made-up prediction with a strand, a helix and an 'S'-led strand.
    std::string ss(58, 'C');
    ss.replace(15, 10, "EEEEEEEEEE");
    ss.replace(27, 6, "SEEEEE");
    ss.replace(46, 10, "HHHHHHHHHH");
    ScoringByTarqeStiff stiff;
    ScoringByTarqeHB hb;
    ScoringByTarqeElectro electro;
    struct Energy {
        const char* name;
        std::function<double(std::vector<RESIDUE>&, std::string&)> score;
    };
    const Energy energies[] = {
        {"short13", [&](std::vector<RESIDUE>& r, std::string& q) { shortTerm->evaluate(q, ss, r, 0); return shortTerm->sumE13; }},
        {"short14", [&](std::vector<RESIDUE>& r, std::string& q) { shortTerm->evaluate(q, ss, r, 0); return shortTerm->sumE14; }},
        {"short15", [&](std::vector<RESIDUE>& r, std::string& q) { shortTerm->evaluate(q, ss, r, 0); return shortTerm->sumE15; }},
        {"pair", [&](std::vector<RESIDUE>& r, std::string& q) { return pair->evaluate(q, ss, r, 0); }},
        {"profile", [&](std::vector<RESIDUE>& r, std::string& q) { return profile->evaluate(q, ss, r, 0); }},
        {"cocn", [&](std::vector<RESIDUE>& r, std::string& q) { return cocn->evaluate(q, ss, r, 0); }},
        {"stiff", [&](std::vector<RESIDUE>& r, std::string& q) { return stiff.evaluate(q, ss, r, 0); }},
        {"hb", [&](std::vector<RESIDUE>& r, std::string& q) { return hb.evaluate(q, ss, r, 0); }},
        {"electro", [&](std::vector<RESIDUE>& r, std::string& q) { return electro.evaluate(q, ss, r, 0); }},
    };
    std::string seq1, seq2, ss1, ss2;
    {
        CapturedStreams quiet;
        AddHN2backbone(original, "bpti", seq1, ss1, 0, nullptr);
        AddHN2backbone(moved, "moved", seq2, ss2, 0, nullptr);
    }
    ASSERT_EQ(seq1, seq2);
    ASSERT_TRUE(original[10].hasAtom("SG"));
    for (const Energy& energy : energies) {
        CapturedStreams quiet;
        const double e1 = energy.score(original, seq1), e2 = energy.score(moved, seq2);
        EXPECT_GT(std::fabs(e1), 0.1) << energy.name;
        // Single-precision coordinates: six significant digits.
        EXPECT_NEAR(e1, e2, 1e-5 * std::fabs(e1)) << energy.name;
    }
    mSideChainCenters.clear();
}

}  // namespace
