// Structure files, crystal symmetry and trajectory frames of the molecule
// model.
#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "ddfire.h"
#include "energy_reference.h"
#include "dfire_fixtures.h"
#include "test_support.h"
#include "vund_molecule.h"

using testing_support::CapturedStreams;
using testing_support::TempDir;
using testing_support::pdbAtom;

using dfire_fixtures::atomIndex;

namespace {

VundProtein readText(const std::string& text, std::string* err = nullptr) {
    VundProtein p;
    std::istringstream in(text);
    CapturedStreams captured;
    EXPECT_TRUE(p.rdpdb(in));
    if (err) *err = captured.err();
    return p;
}

TEST(MoleculeFiles, RealStructureSurvivesWriteAndRead) {
    CapturedStreams quiet;
    const VundProtein original(testing_support::dataFile("bpti.pdb"));
    ASSERT_EQ(original.residueCount, 58);
    EXPECT_EQ(original.sourceName, testing_support::dataFile("bpti.pdb"));
    TempDir dir;
    const std::string path = dir.file("written.pdb");
    original.wrpdb(path);
    const VundProtein copy(path);
    ASSERT_EQ(copy.residueCount, original.residueCount);
    ASSERT_EQ(copy.atomCount, original.atomCount);
    int present = 0;
    for (std::size_t i = 0; i < original.atoms.size(); ++i) {
        const VundAtom &a = original.atoms[i], &b = copy.atoms[i];
        ASSERT_EQ(a.name, b.name);
        ASSERT_EQ(a.present, b.present) << i;
        if (!a.present) continue;
        ++present;
        // The file keeps three decimals, as bpti.pdb does.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.xyz[k], b.xyz[k], 5e-4) << i;
    }
    EXPECT_EQ(present, 453);  // every heavy atom but OXT
    EXPECT_EQ(copy.residueNames, original.residueNames);
    EXPECT_EQ(copy.residueNumbers.front(), 1);
}

TEST(MoleculeFiles, WritesPresentAtomsNumberedFromOneInChainA) {
    VundProtein p;
    p.addRes("GLY", 'X', 0, 101);
    p.addRes("SER", 'X', 0, 102);
    p.initAtom("OG", -1.5, 22.25, 3.0);
    p.atoms[0].present = true;  // N at the origin
    std::ostringstream out;
    p.wrpdb(out);
    EXPECT_EQ(out.str(),
              "ATOM      1  N   GLY A   1       0.000   0.000   0.000\n"
              "ATOM     10  OG  SER A   2      -1.500  22.250   3.000\n");
}

TEST(MoleculeFiles, RecordsOfOneModel) {
    std::string text = "HEADER    TEST\n";
    text += pdbAtom(1, "N", "ALA", 'A', 1, 1, 2, 3);
    text += pdbAtom(2, "H", "ALA", 'A', 1, 9, 9, 9);
    text += pdbAtom(3, "CA", "ALA", 'A', 1, 2, 2, 3);
    text += pdbAtom(4, "CA", "ALA", 'A', 1, 2.5, 2, 3, 'B');   // alternate: same residue key, replaces
    text += pdbAtom(5, "OXT", "ALA", 'A', 1, 0, 0, 0);
    text += pdbAtom(6, "N", "MSE", 'A', 2, 0, 0, 0, ' ', "HETATM");
    text += pdbAtom(7, "XX", "ALA", 'A', 3, 0, 0, 0);           // atom the residue lacks
    text += pdbAtom(8, "N", "SER", ' ', 4, 5, 5, 5);
    text += "ENDMDL\n";
    text += pdbAtom(9, "N", "GLY", 'A', 5, 0, 0, 0);
    std::string err;
    const VundProtein p = readText(text, &err);
    ASSERT_EQ(p.residueCount, 3);
    EXPECT_EQ(p.residueNames, (std::vector<std::string>{"ALA", "ALA", "SER"}));
    EXPECT_EQ(p.residueNumbers, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(p.residueChains, (std::vector<int>{'A', 'A', '0'}));  // blank chain stored as '0'
    const int ca = atomIndex(p, 0, "CA");
    EXPECT_EQ(p.atoms[ca].xyz[0], 2.5);
    // One entry per atom record: N, H(-1), CA, CA again, OXT(-1), XX(-1), SER N.
    EXPECT_EQ(p.recordAtoms, (std::vector<int>{0, -1, ca, ca, -1, -1, atomIndex(p, 2, "N")}));
    EXPECT_EQ(err,
              "Warning, Residue seqens not adjacent: 1 3\n"
              "Warning, inconsistent atoms: ALA XX\n");
}

TEST(MoleculeFiles, ResidueNumbersSegmentsAndLabels) {
    std::string text;
    text += pdbAtom(1, "N", "ALA", 'A', 52, 0, 0, 0);
    std::string inserted = pdbAtom(2, "N", "GLY", 'A', 52, 1, 0, 0);
    inserted[26] = 'A';  // insertion code: 52A
    text += inserted;
    text += "TER\n";
    text += pdbAtom(3, "N", "SER", 'B', 80, 2, 0, 0);  // jump after TER: no warning
    text += pdbAtom(4, "N", "VAL", 'B', 82, 3, 0, 0);  // jump in the segment: warning
    std::string err;
    const VundProtein p = readText(text, &err);
    ASSERT_EQ(p.residueCount, 4);
    EXPECT_EQ(p.residueLabels, (std::vector<std::string>{"52", "52A", "80", "82"}));
    EXPECT_EQ(p.residueNumbers, (std::vector<int>{52, 52, 80, 82}));
    EXPECT_EQ(p.residueSegments, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(err, "Warning, Residue seqens not adjacent: 52 52\nWarning, Residue seqens not adjacent: 80 82\n");
}

// A record cut short reads as blank past its end.
TEST(MoleculeFiles, ShortRecordsReadAsBlank) {
    const std::string full = pdbAtom(1, "CA", "GLY", 'A', 1, 1.5, -2.0, 3.25);
    const struct {
        const char* name;
        std::size_t length;
        bool placed;
        double x, y, z;
    } cases[] = {{"whole", 54, true, 1.5, -2.0, 3.25},
                 {"no z", 46, true, 1.5, -2.0, 0.0},
                 {"no coordinates", 30, true, 0.0, 0.0, 0.0},
                 {"residue name only", 20, true, 0.0, 0.0, 0.0},
                 {"record name only", 4, false, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        const VundProtein p = readText(full.substr(0, c.length) + "\n", &err);
        if (!c.placed) {
            EXPECT_EQ(p.residueCount, 0);
            continue;
        }
        ASSERT_EQ(p.residueCount, 1);
        const VundAtom& ca = p.atoms[1];
        EXPECT_TRUE(ca.present);
        EXPECT_EQ(ca.xyz[0], c.x);
        EXPECT_EQ(ca.xyz[1], c.y);
        EXPECT_EQ(ca.xyz[2], c.z);
    }
}

TEST(MoleculeFiles, HydrogenFirstRecordAndNamedIsoleucineCD) {
    std::string text;
    text += pdbAtom(1, "HA", "ILE", 'A', 1, 0, 0, 0);
    text += pdbAtom(2, "CD", "ILE", 'A', 1, 4, 5, 6);
    std::string err;
    const VundProtein p = readText(text, &err);
    ASSERT_EQ(p.residueCount, 1);
    EXPECT_EQ(p.recordAtoms, (std::vector<int>{-1, atomIndex(p, 0, "CD1")}));
    EXPECT_TRUE(p.atoms[atomIndex(p, 0, "CD1")].present);
    EXPECT_EQ(err, "");
}

// C-terminal oxygens under force-field names: OC1, OT1 or O1 is the O of
// an amino acid while none is given, and an O given after it takes its
// place; OC2, OT2 or O2 is its OXT, which is no topology atom.
TEST(MoleculeFiles, CTerminalOxygensUnderForceFieldNames) {
    for (const char* names : {"OC1 OC2", "OT1 OT2", "O1 O2"}) {
        const std::string first(names, std::strchr(names, ' ')), second(std::strchr(names, ' ') + 1);
        std::string text = pdbAtom(1, "N", "ALA", 'A', 1, 1, 2, 3) + pdbAtom(2, "CA", "ALA", 'A', 1, 2, 2, 3) +
                           pdbAtom(3, "C", "ALA", 'A', 1, 3, 2, 3) + pdbAtom(4, first, "ALA", 'A', 1, 4, 5, 6) +
                           pdbAtom(5, second, "ALA", 'A', 1, 7, 8, 9);
        const VundProtein p = readText(text);
        ASSERT_EQ(p.residueCount, 1) << names;
        const VundAtom& o = p.atoms[atomIndex(p, 0, "O")];
        EXPECT_TRUE(o.present) << names;
        EXPECT_EQ(o.xyz[0], 4.0) << names;
        EXPECT_EQ(p.recordAtoms.back(), -1) << names;
        const VundProtein later = readText(text + pdbAtom(6, "O", "ALA", 'A', 1, 10, 11, 12));
        EXPECT_EQ(later.atoms[atomIndex(later, 0, "O")].xyz[0], 10.0) << names;
    }
}

// Residue names as preparation programs write them read as the structure
// readers read them: CSS (pdb2pqr's PARSE names) as CYS, NTHR in columns
// 18-21 (gmx pdb2gmx -rtpres) as THR, ASPP in columns 17-20 over the side
// chain (pdb2pqr's CHARMM names) as the ASP of its backbone, and the
// " 1CB" of a DISU record as the cysteine's CB.
TEST(MoleculeFiles, ResidueNamesAsProgramsWriteThem) {
    auto shifted = [](std::string record, std::size_t from, const std::string& name) {
        record.replace(from, name.size(), name);
        return record;
    };
    std::string text = pdbAtom(1, "N", "CSS", 'A', 1, 1, 2, 3) + pdbAtom(2, "CB", "CSS", 'A', 1, 2, 2, 3);
    text += shifted(pdbAtom(3, "N", "THR", 'A', 2, 3, 2, 3), 17, "NTHR");
    text += pdbAtom(4, "N", "ASP", 'A', 3, 4, 2, 3) + shifted(pdbAtom(5, "CG", "ASP", 'A', 3, 5, 2, 3), 16, "ASPP");
    text += pdbAtom(6, "N", "CYS", 'A', 4, 6, 2, 3) + shifted(pdbAtom(7, "1CB", "ISU", 'A', 4, 7, 8, 9), 16, "DISU");
    std::string err;
    const VundProtein p = readText(text, &err);
    ASSERT_EQ(p.residueCount, 4) << err;
    EXPECT_EQ(p.residueNames, (std::vector<std::string>{"CYS", "THR", "ASP", "CYS"}));
    EXPECT_TRUE(p.atoms[atomIndex(p, 0, "CB")].present);
    EXPECT_TRUE(p.atoms[atomIndex(p, 2, "CG")].present);
    const VundAtom& cb = p.atoms[atomIndex(p, 3, "CB")];
    EXPECT_TRUE(cb.present);
    EXPECT_EQ(cb.xyz[0], 7.0);
}

TEST(MoleculeFiles, UnreadableFileGivesAnEmptyProtein) {
    CapturedStreams captured;
    const VundProtein p("/nonexistent/x.pdb");
    EXPECT_EQ(p.residueCount, 0);
    EXPECT_EQ(captured.err(), "Warning, Fail to open file: /nonexistent/x.pdb\n");
}

TEST(MoleculeFiles, ScoredChainFromTheFifthCharacterOfThePath) {
    TempDir dir;
    const struct {
        const char* name;
        int chain;
    } cases[] = {{"1abcb.pdb", 'B'}, {"1abc0.pdb", ' '}, {"1abcA", 'A'}, {"x.p", ' '}};
    for (const auto& c : cases) {
        CapturedStreams quiet;
        const std::string name = std::string(c.name);
        dir.write(name, pdbAtom(1, "CA", "GLY", 'A', 1, 0, 0, 0));
        // The path as given: relative names read from the working directory.
        const VundMolecule m(name);
        EXPECT_EQ(m.scoredChain, c.chain) << c.name;
    }
}

TEST(MoleculeFiles, EnergyOfAStructureFileIsItsDistanceTerm) {
    dDFIRE potential;
    vund::ensureTopology();
    for (const Restype& type : vund::PRtype)
        for (const Atomtype& atom : type.atoms) {
            potential.tables.iskind[atom.id] = atom.id % 7;
            potential.tables.ispolar[atom.id] = atom.name[0] == 'O' ? 0 : -1;
        }
    for (std::size_t k = 0; k < potential.tables.edfire.size(); ++k) potential.tables.edfire[k] = 0.01f * (k % 13);
    for (std::size_t k = 0; k < potential.tables.edfire_av.size(); ++k) potential.tables.edfire_av[k] = 1.0f;
    CapturedStreams quiet;
    VundMolecule m(testing_support::dataFile("bpti.pdb"));
    const double edist = energy_reference::literalDistanceTerm(m, potential.tables);
    EXPECT_NE(edist, 0.0);
    EXPECT_EQ(potential.CalcEnergy(testing_support::dataFile("bpti.pdb")), edist);
}

const char* const kSymmetryHeader =
    "REMARK 290   SMTRY1   1  1.000000  0.000000  0.000000        0.00000\n"
    "REMARK 290   SMTRY2   1  0.000000  1.000000  0.000000        0.00000\n"
    "REMARK 290   SMTRY3   1  0.000000  0.000000  1.000000        0.00000\n"
    "REMARK 290   SMTRY1   2 -1.000000  0.000000  0.000000       21.50000\n"
    "REMARK 290   SMTRY2   2  0.000000 -1.000000  0.000000        0.00000\n"
    "REMARK 290   SMTRY3   2  0.000000  0.000000  1.000000       31.20000\n";

TEST(MoleculeFiles, SymmetryOperationsAndCell) {
    std::string text = std::string(kSymmetryHeader) +
                       "CRYST1   43.000   50.000   62.400  90.00 120.00  90.00 P 1 21 1      2          \n" +
                       pdbAtom(1, "CA", "GLY", 'A', 1, 1, 2, 3);
    std::istringstream in(text);
    VundMolecule m;
    CapturedStreams captured;
    m.initReplica(in);
    EXPECT_EQ(captured.out(), "");
    EXPECT_EQ(m.symmetryCount, 2);
    EXPECT_EQ(m.symmetryOps[1][0][0], -1.0);
    EXPECT_EQ(m.symmetryOps[1][0][3], 21.5);
    EXPECT_EQ(m.symmetryOps[1][2][3], 31.2);
    // a along x; b (gamma 90) along y; c in the x-z plane at beta 120.
    EXPECT_NEAR(m.cellVectors[0][0], 43.0, 1e-12);
    EXPECT_NEAR(m.cellVectors[1][0], 0.0, 1e-12);
    EXPECT_NEAR(m.cellVectors[1][1], 50.0, 1e-12);
    EXPECT_NEAR(m.cellVectors[2][0], -31.2, 1e-9);
    EXPECT_NEAR(m.cellVectors[2][1], 0.0, 1e-9);
    EXPECT_NEAR(m.cellVectors[2][2], 62.4 * std::sqrt(3.0) / 2, 1e-9);
    // The stream is left at the atom records.
    std::string err;
    VundProtein p;
    EXPECT_TRUE(p.rdpdb(in));
    EXPECT_EQ(p.residueCount, 1);
}

TEST(MoleculeFiles, SymmetryWarningsGoToStandardOutput) {
    const struct {
        const char* name;
        std::string text;
        std::string out;
    } cases[] = {
        {"nothing", pdbAtom(1, "CA", "GLY", 'A', 1, 0, 0, 0), "Warning, No CRYST dat foundWarning, No SYMTRY"},
        {"declared count differs",
         std::string(kSymmetryHeader) + "CRYST1   43.000   50.000   62.400  90.00  90.00  90.00 P 1           4\n",
         "Warning, diff symt: 4 2\n"},
        {"cell without operations", "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1           1\n",
         "Warning, diff symt: 1 0\nWarning, No SYMTRY"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        VundMolecule m;
        CapturedStreams captured;
        m.initReplica(in);
        EXPECT_EQ(captured.out(), c.out) << c.name;
    }
}

TEST(MoleculeFiles, AtMostOneHundredSymmetryOperations) {
    std::string text;
    for (int k = 0; k < 103; ++k)
        text += "REMARK 290   SMTRY1 " + std::to_string(k + 1) + "  1.0 0.0 0.0 " + std::to_string(k) +
                "\nREMARK 290   SMTRY2\nREMARK 290   SMTRY3\n";
    std::istringstream in(text);
    VundMolecule m;
    CapturedStreams captured;
    m.initReplica(in);
    EXPECT_EQ(m.symmetryCount, 100);
    EXPECT_EQ(m.symmetryOps[99][0][3], 99.0);
    EXPECT_EQ(captured.err(), "Warning, more than 100 symmetry operations; the rest are ignored\n");
}

// Trajectory frames: a count and that many (x, y, z) triples in 1/1000 A.
// `count` replaces the frame's own count when given.
std::string frame(const std::vector<std::array<std::int32_t, 3>>& triples, std::int64_t count = INT64_MIN) {
    std::string bytes;
    const std::int32_t n = static_cast<std::int32_t>(count != INT64_MIN ? count : static_cast<std::int64_t>(triples.size()));
    bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
    for (const auto& t : triples) bytes.append(reinterpret_cast<const char*>(t.data()), sizeof(std::int32_t) * 3);
    return bytes;
}

class Trajectory : public ::testing::Test {
protected:
    // GLY (4 atoms) read from three records: N, a hydrogen, CA.
    Trajectory() {
        std::string text = pdbAtom(1, "N", "GLY", 'A', 1, 0, 0, 0) + pdbAtom(2, "H", "GLY", 'A', 1, 0, 0, 0) +
                           pdbAtom(3, "CA", "GLY", 'A', 1, 0, 0, 0);
        std::istringstream in(text);
        m.protein.rdpdb(in);
    }
    bool read(const std::string& bytes, std::string* err = nullptr) {
        std::istringstream in(bytes);
        CapturedStreams captured;
        const bool ok = m.rdtrj(in);
        if (err) *err = captured.err();
        return ok;
    }
    VundMolecule m;
};

TEST_F(Trajectory, FrameOfOneTriplePerRecord) {
    ASSERT_EQ(m.protein.recordAtoms, (std::vector<int>{0, -1, 1}));
    EXPECT_TRUE(read(frame({{1000, 2000, -3000}, {9, 9, 9}, {1500, 0, 250}})));
    EXPECT_EQ(m.protein.atoms[0].xyz[2], -3.0);
    EXPECT_EQ(m.protein.atoms[1].xyz[0], 1.5);
    EXPECT_EQ(m.protein.atoms[1].xyz[2], 0.25);
}

TEST_F(Trajectory, FrameOfOneTriplePerAtomOrOneMore) {
    // Four atoms, three records: five triples are one more than the atoms.
    EXPECT_TRUE(read(frame({{1000, 0, 0}, {2000, 0, 0}, {3000, 0, 0}, {4000, 0, 0}, {5000, 0, 0}})));
    EXPECT_EQ(m.protein.atoms[0].xyz[0], 1.0);  // first record with an atom
    EXPECT_EQ(m.protein.atoms[1].xyz[0], 2.0);  // second
    EXPECT_FALSE(m.protein.atoms[2].present);
}

TEST_F(Trajectory, FramesOfAnotherSizeAndTheEnd) {
    std::string err;
    const std::string stream = frame({{1, 1, 1}, {2, 2, 2}}) + frame({{1000, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    std::istringstream in(stream);
    CapturedStreams captured;
    EXPECT_FALSE(m.rdtrj(in));  // two triples: neither 3 records nor 4 or 5 atoms
    EXPECT_EQ(captured.err(), "different number of atoms: 4 2 3\n");
    EXPECT_TRUE(m.rdtrj(in));  // the next frame is still found
    EXPECT_EQ(m.protein.atoms[0].xyz[0], 1.0);
    EXPECT_FALSE(m.rdtrj(in));  // end of the stream
}

TEST_F(Trajectory, BrokenFramesEndTheRun) {
    const std::string broken[] = {
        frame({{1, 2, 3}}, 3),         // fewer triples than it says
        frame({}, -5),                 // a negative count
        frame({}, 2000000000),         // a huge count: read up to the end, nothing allocated
        std::string("\x01\x00", 2),    // the count itself cut short
    };
    for (const std::string& bytes : broken) {
        std::istringstream in(bytes);
        EXPECT_EXIT(m.rdtrj(in), ::testing::ExitedWithCode(1), "^Error traj file\n$");
    }
}

}  // namespace
