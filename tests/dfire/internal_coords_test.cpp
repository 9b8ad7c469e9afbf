// Internal coordinates of the molecule model: geometry, placement from
// reference atoms, the residue template, rebuilding absent atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dfire_text.h"
#include "internal_coords.h"
#include "dfire_fixtures.h"
#include "test_support.h"
#include "vund_molecule.h"

using testing_support::CapturedStreams;
using testing_support::TempDir;

using dfire_fixtures::atomIndex;

namespace {

// Euclidean distance between two three-component points, taken as the square root of the squared
// distance the library gives.
double distance(const double* a, const double* b) { return std::sqrt(vund::distance2(a, b)); }

VundProtein bpti() {
    // The streams stay captured while bpti.pdb is read, so whatever the reader prints stays out of
    // the test output.
    CapturedStreams quiet;
    return VundProtein(testing_support::dataFile("bpti.pdb"));
}

// $DATADIR pointing at a directory for the lifetime of the object.
class DataDir {
public:
    // hadOld_ tells an unset variable from a set one, so the destructor can unset DATADIR again
    // rather than leave a value behind; the new value is set only after the old one is copied.
    explicit DataDir(const std::string& dir) {
        const char* old = std::getenv("DATADIR");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        ::setenv("DATADIR", dir.c_str(), 1);
    }
    ~DataDir() {
        if (hadOld_) ::setenv("DATADIR", old_.c_str(), 1);
        else ::unsetenv("DATADIR");
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

// The atom records of the given residue numbers of bpti.pdb, in file order.
std::string bptiResidues(const std::vector<int>& numbers) {
    // Only lines starting "ATOM " are kept, so HETATM and other records are skipped. The residue
    // number sits in PDB columns 23 to 26 (substr(22, 4)), and stoi skips its leading spaces. A
    // number listed twice copies each of its lines twice.
    std::ifstream in(testing_support::dataFile("bpti.pdb"));
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "ATOM ") != 0) continue;
        const int number = std::stoi(line.substr(22, 4));
        for (int n : numbers)
            if (n == number) out += line + "\n";
    }
    return out;
}

// Angles and torsions come in degrees. An arm of zero length gives 0 rather than a division by
// zero. Collinear points give a torsion of 0. For the torsions, p, q and r are fixed and s turns
// about the q–r axis, so the sign tells the two sides apart: +60 and -60 differ only in the sign
// of y.
TEST(Geometry, AnglesAndTorsions) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 2, 0}, z[3] = {0, 0, 3};
    EXPECT_NEAR(vund::angle(x, o, y), 90.0, 1e-12);
    EXPECT_NEAR(vund::angle(x, o, x), 0.0, 1e-6);
    EXPECT_EQ(vund::angle(o, o, y), 0.0);  // an arm of no length
    const double p[3] = {1, 0, 0}, q[3] = {0, 0, 0}, r[3] = {0, 0, 1};
    const struct {
        double s[3];
        double torsion;
    } cases[] = {{{0.5, std::sqrt(3) / 2, 1}, 60.0}, {{0.5, -std::sqrt(3) / 2, 1}, -60.0}, {{-1, 0, 1}, 180.0},
                 {{1, 0, 1}, 0.0}};
    for (const auto& c : cases) EXPECT_NEAR(vund::torsion(p, q, r, c.s), c.torsion, 1e-9) << c.torsion;
    const double line[4][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(vund::torsion(line[0], line[1], line[2], line[3]), 0.0);
    // (1,0,0) against (0,2,0) gives 1 + 4 = 5.
    EXPECT_EQ(vund::distance2(x, y), 5.0);
    double d[3];
    // xdiff writes the first point minus the second: (0,0,3) - (1,0,0) = (-1,0,3).
    vund::xdiff(z, x, d);
    EXPECT_EQ(d[0], -1.0);
    EXPECT_EQ(d[2], 3.0);
}

TEST(Geometry, PlacementWithFewReferences) {
    const double values[3] = {1.5, 110.0, 60.0};
    // out starts at 9 so the checks show that each placement really writes it.
    double out[3] = {9, 9, 9};
    // With no reference atoms the atom goes at the origin, and the call still returns 1.
    EXPECT_EQ(vund::xyzatm(out, nullptr, nullptr, nullptr, values, 0), 1);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[2], 0.0);
    const double a[3] = {1, 2, 3};
    // With one reference the atom goes along z at the bond length: 3 + 1.5 = 4.5 from a = (1,2,3),
    // with x unchanged.
    EXPECT_EQ(vund::xyzatm(out, a, nullptr, nullptr, values, 0), 1);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[2], 4.5);
    // The plane case: bond and angle as asked.
    const double b[3] = {1, 2, 4.4};
    EXPECT_EQ(vund::xyzatm(out, a, b, nullptr, values, 0), 1);
    EXPECT_NEAR(distance(out, a), 1.5, 1e-12);
    EXPECT_NEAR(vund::angle(out, a, b), 110.0, 1e-9);
}

// A real chain rebuilt from its own internal coordinates: every atom from
// the fourth on placed again from the atoms before it.
TEST(InternalCoordinates, RealChainRebuildsToItsCoordinates) {
    VundProtein original = bpti();
    // Neighbours, then reference atoms, then internal coordinates from the current positions, each
    // pass over all atoms, in the order the other tests also use.
    original.initneib();
    for (int i = 0; i < original.atomCount; ++i) original.initAtomint(i);
    for (int i = 0; i < original.atomCount; ++i) original.calAtomzcrd(i);
    VundProtein rebuilt = original;
    // The first three atoms stay as anchors. The rest are marked absent and zeroed, so nothing of
    // their old position can leak into the rebuild.
    for (int i = 3; i < rebuilt.atomCount; ++i) {
        rebuilt.atoms[i].present = false;
        rebuilt.atoms[i].xyz[0] = rebuilt.atoms[i].xyz[1] = rebuilt.atoms[i].xyz[2] = 0.0;
    }
    double worst = 0.0;
    // Atoms are rebuilt in index order, so the earlier atoms each one is placed from are already
    // back in place.
    for (int i = 3; i < rebuilt.atomCount; ++i) {
        ASSERT_TRUE(rebuilt.atoms[i].xyzatm1(rebuilt.atoms)) << i;
        worst = std::max(worst, distance(rebuilt.atoms[i].xyz, original.atoms[i].xyz));
    }
    EXPECT_LT(worst, 1e-3);
}

TEST(InternalCoordinates, ReferenceAtomsFromTheBondGraph) {
    VundProtein p = bpti();
    p.initneib();
    for (int i = 0; i < p.atomCount; ++i) p.initAtomint(i);
    // Each atom's three reference atoms, -1 where there is none, followed by its chirality flag.
    auto refs = [&](int r, const char* name) {
        const VundAtom& a = p.atoms[atomIndex(p, r, name)];
        return std::vector<int>{a.zAtoms[0], a.zAtoms[1], a.zAtoms[2], a.zChirality};
    };
    auto at = [&](int r, const char* name) { return atomIndex(p, r, name); };
    EXPECT_EQ(refs(0, "N"), (std::vector<int>{-1, -1, -1, 0}));                     // starts the chain
    EXPECT_EQ(refs(0, "CA"), (std::vector<int>{at(0, "N"), -1, -1, 0}));            // one reference
    EXPECT_EQ(refs(0, "C"), (std::vector<int>{at(0, "CA"), at(0, "N"), -1, 0}));    // in a plane
    EXPECT_EQ(refs(0, "O"), (std::vector<int>{at(0, "C"), at(0, "CA"), at(0, "N"), 0}));  // torsion
    EXPECT_EQ(refs(0, "CB"), (std::vector<int>{at(0, "CA"), at(0, "N"), at(0, "C"), 1}));  // second angle
    // Residue 2 is a proline: CD hangs from CG, not from N.
    EXPECT_EQ(refs(1, "CD"), (std::vector<int>{at(1, "CG"), at(1, "CB"), at(1, "CA"), 0}));
    // N of the second residue: from the C before it.
    EXPECT_EQ(refs(1, "N"), (std::vector<int>{at(0, "C"), at(0, "CA"), at(0, "O"), 1}));
}

// Side chains removed from a PHE and a LYS come back from a template that
// holds those very residues.
TEST(InternalCoordinates, TemplateRebuildsMissingSideChains) {
    TempDir dir;
    // The template holds bpti residues 4, 5, 15 and 16. DATADIR gets a trailing slash because the
    // library appends the file name directly, as the missing-file test shows.
    dir.write("template.pdb", "REMARK template\n" + bptiResidues({4, 5, 15, 16}));
    DataDir data(dir.path() + "/");
    VundProtein original = bpti();
    VundProtein p = original;
    ASSERT_EQ(p.residueNames[3], "PHE");
    ASSERT_EQ(p.residueNames[14], "LYS");
    std::vector<int> removed;
    // Atoms from the sixth of each residue on are removed. The count of ten checks that these are
    // exactly the PHE and LYS atoms meant.
    for (int r : {3, 14})
        for (int i = p.residueFirstAtom[r] + 5; i < p.residueFirstAtom[r + 1]; ++i) {
            p.atoms[i].present = false;
            removed.push_back(i);
        }
    ASSERT_EQ(removed.size(), 10u);
    // refill places every absent atom again from the template. 2e-3 allows for the rounding of the
    // PDB coordinates.
    ASSERT_TRUE(p.refill());
    for (int i : removed) {
        EXPECT_TRUE(p.atoms[i].present);
        EXPECT_LT(distance(p.atoms[i].xyz, original.atoms[i].xyz), 2e-3) << p.atoms[i].name;
    }
}

TEST(InternalCoordinates, GlycineGetsTheTemplateCB) {
    TempDir dir;
    // The template holds only residue 16, which supplies the ALA entry looked up below.
    const std::string alanine = bptiResidues({16});
    dir.write("template.pdb", alanine);
    DataDir data(dir.path() + "/");
    VundProtein p = bpti();
    ASSERT_EQ(p.residueNames[11], "GLY");
    const int before = p.atomCount;
    const int nextResidueStart = p.residueFirstAtom[12];
    // The CB is inserted right after the glycine's O, so every later residue starts one atom
    // further on, and the new atom has no type (-1).
    p.addCB_GLY(11);
    EXPECT_EQ(p.atomCount, before + 1);
    EXPECT_EQ(p.residueFirstAtom[12], nextResidueStart + 1);
    const int cb = atomIndex(p, 11, "CB");
    ASSERT_EQ(cb, atomIndex(p, 11, "O") + 1);
    EXPECT_EQ(p.atoms[cb].type, -1);
    ASSERT_TRUE(p.atoms[cb].present);
    // The template ALA's CB geometry, on the glycine's own backbone.
    std::istringstream in(alanine);
    const Protpl ala(in, "template");
    auto tpl = [&](const char* name) { return ala.tplXyz[ala.findatom_tpl("ALA", name)].data(); };
    const int ca = atomIndex(p, 11, "CA"), n = atomIndex(p, 11, "N"), c = atomIndex(p, 11, "C");
    EXPECT_NEAR(std::sqrt(p.distance2(cb, ca)), distance(tpl("CB"), tpl("CA")), 1e-9);
    EXPECT_NEAR(p.angle(cb, ca, n), vund::angle(tpl("CB"), tpl("CA"), tpl("N")), 1e-9);
    EXPECT_NEAR(p.torsion(cb, ca, n, c), vund::torsion(tpl("CB"), tpl("CA"), tpl("N"), tpl("C")), 1e-6);
    // A residue that is not a glycine ends the run with its index and name.
    EXPECT_EXIT(p.addCB_GLY(2), ::testing::ExitedWithCode(1), "^not GLY: 2 ASP\n$");
}

TEST(InternalCoordinates, SideChainTorsionAtoms) {
    VundProtein p = bpti();
    p.initneib();
    for (int i = 0; i < p.atomCount; ++i) p.initAtomint(i);
    // getReschi returns the count it listed, and the count must match the list it filled.
    auto chi = [&](int r) {
        std::vector<int> out;
        const int listed = p.getReschi(r, out);
        EXPECT_EQ(listed, static_cast<int>(out.size()));
        std::vector<std::string> names;
        for (int i : out) names.push_back(p.atoms[i].name);
        return names;
    };
    EXPECT_EQ(chi(14), (std::vector<std::string>{"CG", "CD", "CE", "NZ"}));  // LYS
    EXPECT_EQ(chi(3), (std::vector<std::string>{"CG", "CD1"}));              // PHE: two at most
    EXPECT_EQ(chi(11), std::vector<std::string>{});                          // GLY
}

TEST(ResidueTemplate, LimitsAndLookups) {
    std::string residues;
    // Twenty-six residues of one CA atom each.
    for (int r = 1; r <= 26; ++r)
        residues += testing_support::pdbAtom(r, "CA", "GLY", 'A', r, r, 0, 0);
    // The 26th residue's record is found by its name field and cut off there. The name starts at
    // column 18, index 17, so subtracting 17 gives the start of that line.
    const std::string first25 = residues.substr(0, residues.find("GLY A  26") - 17);
    std::istringstream ok(first25);
    const Protpl accepted(ok, "template");
    EXPECT_EQ(accepted.tplResidueCount, 25);
    // One past the last atom: 25 atoms in all.
    EXPECT_EQ(accepted.tplFirstAtom.back(), 25);
    std::istringstream tooMany(residues);
    EXPECT_THROW(Protpl(tooMany, "template"), vund::DataError);
    std::string atoms;
    // Five hundred and one atoms in a single residue are refused.
    for (int k = 0; k < 501; ++k) atoms += testing_support::pdbAtom(k, "CA", "GLY", 'A', 1, k, 0, 0);
    std::istringstream tooManyAtoms(atoms);
    EXPECT_THROW(Protpl(tooManyAtoms, "template"), vund::DataError);

    TempDir dir;
    dir.write("template.pdb", residues);
    DataDir data(dir.path() + "/");
    // The default constructor reads template.pdb under DATADIR. Here that file holds 26 residues,
    // so the run ends with exit code 1.
    EXPECT_EXIT(Protpl(), ::testing::ExitedWithCode(1), "^Increase mres in protpl!\n$");
    EXPECT_EXIT(accepted.findatom_tpl("ALA", "CA"), ::testing::ExitedWithCode(1),
                "^Fail to find residue in template: ALA\n$");
    EXPECT_EXIT(accepted.findatom_tpl("GLY", "CB"), ::testing::ExitedWithCode(1),
                "^Fail to find atom in template: GLY CB\n$");
    // A lookup that succeeds returns the atom's index, 0 for the very first.
    EXPECT_EQ(accepted.findatom_tpl("GLY", "CA"), 0);
}

TEST(ResidueTemplate, MissingFileGivesAnEmptyTemplate) {
    // DATADIR names a directory that does not exist. Reading then gives only a warning with the
    // full path and an empty template, not an error or an exit.
    TempDir dir;
    DataDir data(dir.path() + "/nothing/");
    CapturedStreams captured;
    const Protpl empty;
    EXPECT_EQ(empty.tplResidueCount, 0);
    EXPECT_EQ(captured.err(), "Warning, Fail to open file: " + dir.path() + "/nothing/template.pdb\n");
}

}  // namespace
