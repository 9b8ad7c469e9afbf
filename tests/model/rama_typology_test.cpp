#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "rama_typology.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

std::string basin(const std::string& name, int code, double phiCenter, double psiCenter, double phiLength,
                  double psiLength) {
    std::ostringstream s;
    s << "Start basin section\n"
      << "Name=" << name << "\n"
      << "Code=" << code << "\n"
      << "Start bounding-box section\n"
      << "Length[phi]=" << phiLength << "\n"
      << "Length[psi]=" << psiLength << "\n"
      << "Center[phi]=" << phiCenter << "\n"
      << "Center[psi]=" << psiCenter << "\n"
      << "End section\n"
      << "End section\n";
    return s.str();
}

struct Loaded {
    RamaTypology typology;
    std::string err;
};

void load(const std::string& content, Loaded& loaded) {
    TempDir dir;
    const std::string path = dir.write("RamaTypology.par", content);
    CapturedStreams streams;
    EXPECT_EQ(0, loaded.typology.LoadFromFile(path));
    loaded.err = streams.err();
    EXPECT_EQ("RamaTypology::LoadFromFile(" + path + ")\n", loaded.err);
}

TEST(RamaTypology, LoadsBasinsAndLooksThemUp) {
    Loaded l;
    load("# header line\nStart typology section\n\n" + basin("Alpha", 1, -60, -40, 60, 40) +
             basin("Beta", 2, -120, 130, 80, 60) + "End section\n",
         l);
    ASSERT_EQ(2u, l.typology.basins.size());
    const RamaBasin& alpha = l.typology.basins[0];
    EXPECT_EQ("Alpha", alpha.name);
    EXPECT_EQ(1, alpha.code);
    EXPECT_DOUBLE_EQ(-90.0, alpha.box.phiStart);
    EXPECT_DOUBLE_EQ(-60.0, alpha.box.psiStart);
    EXPECT_DOUBLE_EQ(60.0, alpha.box.phiLength);
    EXPECT_DOUBLE_EQ(40.0, alpha.box.psiLength);
    EXPECT_EQ("", l.typology.name);

    struct Case {
        double phi, psi;
        int code;
    };
    const std::vector<Case> cases = {
        {-60, -40, 1},    // centre
        {-90, -20, 1},    // bounds included
        {-30, -60, 1},
        {-29.9, -40, 3},  // just outside
        {-60, -19.9, 3},
        {300, -40, 1},    // a full turn above is brought back
        {-450, -60, 1},   // an exact turn below lands on the bound
        {-100, -40, 3},   // below the bound: never raised by a turn
        {-120, 130, 2},
        {-160, 100, 2},
        {0, 0, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.code, l.typology.PhiPsiToRBasin(c.phi, c.psi)) << c.phi << "," << c.psi;
}

// A box of a full turn, phi and psi from -180 to 180.  An angle above it
// comes back by whole turns; one below it keeps its negative remainder and
// stays below, so only there does the lookup differ from a floor-based wrap
// (which would bring -190 to 170, inside the box).
TEST(RamaTypology, FullTurnBoxWrapsAnglesAboveButNotBelow) {
    Loaded l;
    load("Start typology section\n" + basin("All", 9, 0, 0, 360, 360), l);
    ASSERT_EQ(-180.0, l.typology.basins[0].box.phiStart);
    const struct {
        double phi, psi;
        int code;
    } cases[] = {
        {0, 0, 9},      {-180, 180, 9},  {180, -180, 9},  // bounds included
        {190, 0, 9},    {0, 250, 9},     {540, 0, 9},     // above: back by whole turns
        {-540, 0, 9},                                     // exactly one turn below the bound
        {-190, 0, 3},   {0, -181, 3},    {-180.5, 0, 3},  {-350, -350, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(c.code, l.typology.PhiPsiToRBasin(c.phi, c.psi)) << c.phi << "," << c.psi;
}

TEST(RamaTypology, CentreBeforeLengthUsesTheLengthInForce) {
    Loaded l;
    load("Start typology section\nStart basin section\nCode=4\nStart bounding-box section\n"
         "Center[phi]=-60\nCenter[psi]=-40\nLength[phi]=60\nLength[psi]=40\nEnd section\nEnd section\n",
         l);
    ASSERT_EQ(1u, l.typology.basins.size());
    // No length yet when the centres came: the centres are the lower bounds.
    EXPECT_DOUBLE_EQ(-60.0, l.typology.basins[0].box.phiStart);
    EXPECT_DOUBLE_EQ(-40.0, l.typology.basins[0].box.psiStart);
    EXPECT_EQ(4, l.typology.PhiPsiToRBasin(0, 0));
    EXPECT_EQ(3, l.typology.PhiPsiToRBasin(-61, -30));
}

TEST(RamaTypology, ExactLineMatching) {
    Loaded l;
    load("Start typology section\n"
         "Start basin section\nName = Spaced\nCode=7\nEnd section\n"      // blanks around "=": no name
         "Start basin section\nName=Beta sheet\nCode=  8\nEnd section\n"  // value verbatim; leading blanks ok
         "Start basin section \nName=Trailing\nEnd section\n"             // trailing blank: not a start line
         "Start basin section\r\nName=CR\r\nEnd section\r\n"              // CR LF line ends: read as LF
         "Start basin section\nName\nCode=x9\nUnknown=1\nEnd section\n",  // one field; unreadable code
         l);
    ASSERT_EQ(4u, l.typology.basins.size());
    EXPECT_EQ("", l.typology.basins[0].name);
    EXPECT_EQ(7, l.typology.basins[0].code);
    EXPECT_EQ("Beta sheet", l.typology.basins[1].name);
    EXPECT_EQ(8, l.typology.basins[1].code);
    EXPECT_EQ("CR", l.typology.basins[2].name);
    EXPECT_EQ("", l.typology.basins[3].name);
    EXPECT_EQ(0, l.typology.basins[3].code);
    // Basins without a box hold no pair.
    EXPECT_EQ(3, l.typology.PhiPsiToRBasin(0, 0));
    EXPECT_EQ(3, l.typology.PhiPsiToRBasin(-60, 120));
}

TEST(RamaTypology, OverlapFirstWinsAndSectionRunsToTheEnd) {
    Loaded l;
    load("Start typology section\n" + basin("First", 11, 0, 0, 100, 100) + "End section\n" +
             "Start basin section\nThis line is ignored\n" +  // the typology's own end is not looked for
             "End section\n" + basin("Second", 12, 10, 10, 100, 100) + basin("Third", 13, 100, 100, 20, 20),
         l);
    ASSERT_EQ(4u, l.typology.basins.size());
    EXPECT_EQ(11, l.typology.PhiPsiToRBasin(5, 5));
    EXPECT_EQ(12, l.typology.PhiPsiToRBasin(55, 55));
    EXPECT_EQ(13, l.typology.PhiPsiToRBasin(100, 100));
}

TEST(RamaTypology, NothingBeforeTheTypologySectionCounts) {
    Loaded l;
    load(basin("Orphan", 5, 0, 0, 360, 360), l);
    EXPECT_TRUE(l.typology.basins.empty());
    EXPECT_EQ(3, l.typology.PhiPsiToRBasin(0, 0));
}

TEST(RamaTypology, TruncatedFileKeepsWhatWasRead) {
    Loaded l;
    load("Start typology section\nStart basin section\nCode=6\nStart bounding-box section\nLength[phi]=20", l);
    ASSERT_EQ(1u, l.typology.basins.size());
    EXPECT_EQ(6, l.typology.basins[0].code);
    EXPECT_DOUBLE_EQ(20.0, l.typology.basins[0].box.phiLength);
}

TEST(RamaTypology, MissingFileGivesAnEmptyTypology) {
    RamaTypology typology;
    CapturedStreams streams;
    EXPECT_EQ(0, typology.LoadFromFile("/nonexistent/RamaTypology.par"));
    EXPECT_EQ("RamaTypology::LoadFromFile(/nonexistent/RamaTypology.par)\n", streams.err());
    EXPECT_TRUE(typology.basins.empty());
    EXPECT_EQ(3, typology.PhiPsiToRBasin(-60, -40));
}

TEST(RamaTypology, SectionReadersStopOnAClosedStream) {
    std::ifstream closed;
    RamaBasin basin;
    EXPECT_EQ(0, basin.LoadFromStream(closed));
    EXPECT_EQ(0, basin.box.LoadFromStream(closed));
    RamaTypology typology;
    EXPECT_EQ(0, typology.LoadFromStream(closed));
    EXPECT_TRUE(typology.basins.empty());
    EXPECT_TRUE(std::isnan(basin.box.phiStart));
}

}  // namespace

namespace {

// The demonstration typology of examples/config: its comment lines are
// passed over and its boxes (alpha-right phi -100..-30, psi -75..-5; beta
// -170..-70, 90..180; polyproline -90..-50, 110..180; alpha-left 35..85,
// 10..70) give their lengths before their centres, so every box is where
// its centre says.
TEST(RamaTypology, DemonstrationFileOfTheExamples) {
    RamaTypology typology;
    CapturedStreams quiet;
    typology.LoadFromFile(testing_support::exampleFile("config/RamaTypology.par"));
    ASSERT_EQ(typology.basins.size(), 4u);
    EXPECT_EQ(typology.basins[0].name, "Alpha-right");
    const struct {
        double phi, psi;
        int code;
    } cases[] = {{-65, -40, 4}, {-100, -75, 4}, {-29, -40, 3}, {-120, 135, 1}, {-170, 180, 1},
                 {-60, 150, 2}, {-60, 100, 3},  {60, 40, 5},   {90, 40, 3},   {0, 0, 3}};
    for (const auto& c : cases) EXPECT_EQ(typology.PhiPsiToRBasin(c.phi, c.psi), c.code) << c.phi << " " << c.psi;
}

}  // namespace
