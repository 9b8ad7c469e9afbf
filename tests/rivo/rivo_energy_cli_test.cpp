// strucscore -e RIVO and -e RIVOLocal end to end, on decoys and RIVO files
// written here, against energies summed independently.
#include <gtest/gtest.h>

#include <cstdio>

#include "energy_fixtures.h"
#include "local_fixtures.h"

using namespace energy_fixtures;
using testing_support::RunResult;
using testing_support::runStrucscore;

namespace {

std::vector<std::vector<double>> caOf(const std::vector<Point>& chain) {
    std::vector<std::vector<double>> ca;
    for (const Point& p : chain) ca.push_back({p.x, p.y, p.z});
    return ca;
}

// The uniform local model's energy of a decoy (labels from every fragment
// tried in turn), as the term returns it.
double localEnergy(const std::vector<Point>& chain) {
    std::vector<int> labels = local_fixtures::closestFragments(local_fixtures::distinctFragments(), caOf(chain));
    const int n = static_cast<int>(chain.size());
    labels[0] = labels[1] = 0;
    labels[n - 2] = labels[n - 1] = 5;
    return 0.075 * local_fixtures::uniformEnergy(labels, 3, n - 4);
}

std::string fixed(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

struct RivoRun {
    RivoRun(int length, int modelType, const std::string& ss, double neffColumn) {
        const std::string type = modelType == kFreeModeling ? "MODEL_TYPE = FREE_MODELING\n"
                               : modelType == kAlignment    ? "MODEL_TYPE = ALIGNMENT\n"
                                                            : "";
        writeConstantModelRun(dir, length, type, ss, neffColumn);
    }
    testing_support::TempDir dir;
};

TEST(RivoEnergyCli, RivoLocalAloneGetsOneSixtiethAdded) {
    RivoRun run(20, kFreeModeling, "C", 1.0);
    const std::vector<Point> chain = compactChain(20, 4);
    run.dir.write("d.pdb", pdbOf(chain));
    RunResult r = runStrucscore({"-e", "RIVOLocal", "-A", "f.pretag", "d.pdb"}, run.dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // NEFF stays 0 with RIVO local alone: +1/60.  Fixed with 4 decimals.
    const double e = localEnergy(chain);
    EXPECT_EQ(r.out, "./d.pdb Energy= " + fixed("%.4f", e + e / 60) + " \n");
    EXPECT_NE(r.err.find("\nReLabel\n RIVOLocal=" + fixed("%.4f", e / 0.075) + "\n"), std::string::npos) << r.err;
}

TEST(RivoEnergyCli, MissingFragmentLibraryEndsTheRun) {
    RivoRun run(20, kFreeModeling, "C", 1.0);
    std::remove(run.dir.file("config/lib_100_z_5.txt").c_str());
    run.dir.write("d.pdb", pdbOf(compactChain(20, 4)));
    for (const char* energy : {"RIVOLocal", "RIVO"}) {
        RunResult r = runStrucscore({"-e", energy, "-A", "f.pretag", "d.pdb"}, run.dir.path());
        EXPECT_EQ(r.status, 1) << energy;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(r.err.size() - 37), " Can not open the fragment library!\n\n") << r.err;
        EXPECT_NE(r.err.find("\nERROR: ./config/lib_100_z_5.txt: cannot open the RIVO local fragment library\n"),
                  std::string::npos)
            << r.err;
    }
}

// The RIVO energy with its DopeBeta part (0: no DopeBeta tables here) and
// its local part, weighted by the feature file's neff.
TEST(RivoEnergyCli, RivoWithItsPartsWeightedByNeff) {
    struct Case {
        int length, modelType;
        std::string ss;
        double neffColumn;  // NEFF = column + 1
    };
    const Case cases[] = {
        {60, kFreeModeling, "C", 0.5},                 // NEFF 1.5: RIVO / 60, local + 1/60
        {40, kModelTypeUnset, "C", 1.0},               // NEFF 2.0: both as they are
        {60, kAlignment, "HHHHHHHCCCEEEEE", 0.5},      // RIVO alone
    };
    for (const Case& c : cases) {
        RivoRun run(c.length, c.modelType, c.ss, c.neffColumn);
        const std::vector<Point> a = compactChain(c.length, 7), b = compactChain(c.length, 8);
        run.dir.write("decoys/m_a.pdb", pdbOf(a));
        run.dir.write("decoys/m_b.pdb", pdbOf(b));
        run.dir.write("decoys/other.pdb", pdbOf(b));
        RunResult r = runStrucscore({"-e", "RIVO", "-A", "f.pretag", "-d", "decoys", "_"}, run.dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const bool lowNeff = c.neffColumn + 1 < 2.0;
        std::string expected;
        for (const std::string name : {"m_a.pdb", "m_b.pdb"}) {
            const std::vector<Point>& chain = name == "m_a.pdb" ? a : b;
            const Expected e = expectedEnergy({&RivoProfile::strucscore(), c.length, c.modelType, c.ss}, chain);
            const double rivo = 0.2 * 0.075 * e.pairSum + 0.0015 * e.condSum;
            double total = lowNeff ? rivo / 60 : rivo;
            if (c.modelType != kAlignment) total += lowNeff ? localEnergy(chain) * 61 / 60 : localEnergy(chain);
            expected += name + " Energy= " + fixed("%.3f", total) + " \n";
        }
        // The directory lists its entries in no fixed order.
        const std::string swapped = expected.substr(expected.find("m_b.pdb")) + expected.substr(0, expected.find("m_b.pdb"));
        EXPECT_TRUE(r.out == expected || r.out == swapped) << r.out << "---\n" << expected;
        EXPECT_EQ(testing_support::countOccurrences(r.err, "\nReLabel\n"), c.modelType == kAlignment ? 0u : 2u);
    }
}

}  // namespace
