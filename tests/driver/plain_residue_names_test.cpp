// Residue names of the "plain" format as molecular-dynamics and refinement
// programs write them: a name of a protonation state is read as its amino
// acid, so that the energies know the residue's type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_builders.h"
#include "structure_formats.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::firstDifference;
using testing_support::TempDir;

namespace {

// A "plain" residue: its name line and five atom lines around a CA at x.
std::string plainResidue(const std::string& name, double x) {
    return name + "\n" + "N " + std::to_string(x - 1.0) + " 1 0\n" + "CA " + std::to_string(x) + " 0 0\n" + "C " +
           std::to_string(x + 1.0) + " 1 0\n" + "O " + std::to_string(x + 1.0) + " 2 0\n" + "CB " +
           std::to_string(x) + " -1 1\n";
}

// ALA, the residue named `name`, GLY.
std::string plainDecoy(const std::string& name) {
    return plainResidue("ALA", 0.0) + plainResidue(name, 3.8) + plainResidue("GLY", 7.6);
}

struct Read {
    std::vector<RESIDUE> residues;
    std::string err;
};

Read readPlain(const std::string& content) {
    TempDir dir;
    const std::string path = dir.write("decoy", content);
    Read read;
    CapturedStreams streams;
    GetConformationPlain(path, read.residues, nullptr, "decoy");
    read.err = streams.err();
    return read;
}

TEST(PlainResidueNames, ForceFieldNamesReadAsTheirAminoAcid) {
    struct Case {
        const char* written;
        const char* read;
    } cases[] = {
        {"HID", "HIS"}, {"HIE", "HIS"}, {"HIP", "HIS"}, {"HSD", "HIS"}, {"HSE", "HIS"}, {"HSP", "HIS"},
        {"CYX", "CYS"}, {"CYM", "CYS"}, {"ASH", "ASP"}, {"GLH", "GLU"}, {"LYN", "LYS"},
        // Names of pdb2pqr's PARSE output and GROMACS' building blocks.
        {"CSS", "CYS"}, {"AS0", "ASP"}, {"HI+", "HIS"}, {"NTHR", "THR"}, {"CLEU", "LEU"}, {"LSN", "LYS"},
        {"HISA", "HIS"},
        // Names that are no protonation state stay as written.
        {"XYZ", "XYZ"}, {"HIS", "HIS"}, {"HSX", "HSX"}, {"hie", "hie"}, {"HIEX", "HIEX"},
    };
    for (const Case& c : cases) {
        const Read written = readPlain(plainDecoy(c.written));
        const Read standard = readPlain(plainDecoy(c.read));
        ASSERT_EQ(written.residues.size(), 3u) << c.written << "\n" << written.err;
        EXPECT_EQ(written.residues[1].name, c.read) << c.written;
        EXPECT_EQ(written.residues[1].name_idx, residueTypeIndex(c.read)) << c.written;
        // Residue by residue, atom by atom, the file with the standard name.
        EXPECT_EQ(firstDifference(written.residues, standard.residues), "") << c.written;
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(written.residues[k].name_idx, standard.residues[k].name_idx) << c.written << " at " << k;
        // Nor is the residue warned about unless the standard one is.
        EXPECT_EQ(written.err, standard.err) << c.written;
    }
}

// The type indexes the force-field names come to, worked out by hand from
// the reader's residue table (an unknown name has none).
TEST(PlainResidueNames, ForceFieldNamesGetTheTypeOfTheirAminoAcid) {
    const Read read = readPlain(plainResidue("HIE", 0.0) + plainResidue("CYX", 3.8) + plainResidue("ASH", 7.6) +
                                plainResidue("GLH", 11.4) + plainResidue("LYN", 15.2) + plainResidue("XYZ", 19.0));
    ASSERT_EQ(read.residues.size(), 6u) << read.err;
    const char* const names[] = {"HIS", "CYS", "ASP", "GLU", "LYS", "XYZ"};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(read.residues[k].name, names[k]) << k;
    for (std::size_t k = 0; k < 5; ++k) EXPECT_GE(read.residues[k].name_idx, 0) << names[k];
    EXPECT_EQ(read.residues[5].name_idx, -1);
    // Each one-letter code is that of the amino acid.
    std::string letters;
    for (const RESIDUE& residue : read.residues) letters += AANameToCode(residue.name);
    EXPECT_EQ(letters, "HCDEK ");
}

}  // namespace
