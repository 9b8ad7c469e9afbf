// The fragment library of the RIVO local term: its reader's skip rules and
// errors, the superposition it fits windows with (against the RMSD of the
// structure model) and the choice of the closest fragment.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fragment_library.h"
#include "local_fixtures.h"
#include "rivo_input.h"
#include "rmsd.h"

using namespace local_fixtures;

namespace {

// The points moved rigidly: rotated about an axis and shifted.
void moved(const double* in, double* out, double angle, const double* shift) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (int t = 0; t < 5; ++t) {
        const double x = in[3 * t], y = in[3 * t + 1], z = in[3 * t + 2];
        // about (0, 0, 1) then (1, 0, 0)
        const double x1 = c * x - s * y, y1 = s * x + c * y, z1 = z;
        out[3 * t] = x1 + shift[0];
        out[3 * t + 1] = c * y1 - s * z1 + shift[1];
        out[3 * t + 2] = s * y1 + c * z1 + shift[2];
    }
}

FragmentLibrary loaded(const std::string& text) {
    FragmentLibrary library;
    std::istringstream in(text);
    library.read(in, "lib.txt");
    return library;
}

TEST(FragmentSuperposition, AgreesWithTheStructureModelsRMSD) {
    rivo_fixtures::Lcg rng(11);
    const double shift[3] = {4, -2, 7};
    int compared = 0;
    for (int trial = 0; trial < 300; ++trial) {
        double a[15], b[15];
        for (double& v : a) v = rng.next(-6, 6);
        switch (trial % 5) {
            case 0:  // unrelated points
                for (double& v : b) v = rng.next(-6, 6);
                break;
            case 1:  // the same shape moved: RMSD 0
                moved(a, b, rng.next(0, 6), shift);
                break;
            case 2:  // moved and slightly disturbed
                moved(a, b, rng.next(0, 6), shift);
                for (double& v : b) v += rng.next(-0.05, 0.05);
                break;
            case 3:  // the mirror image: a reflection is not a superposition
                for (int t = 0; t < 5; ++t) b[3 * t] = -a[3 * t], b[3 * t + 1] = a[3 * t + 1], b[3 * t + 2] = a[3 * t + 2];
                break;
            default:  // collinear points
                for (int t = 0; t < 5; ++t) {
                    a[3 * t] = 3.8 * t, a[3 * t + 1] = 0, a[3 * t + 2] = 0;
                    b[3 * t] = 0, b[3 * t + 1] = 3.8 * t + rng.next(-0.5, 0.5), b[3 * t + 2] = 1;
                }
        }
        const double expected = modelRMSD(a, b);
        // The library's form: lists centred first, with their sums of squares.
        double ca[15], cb[15], na = 0, nb = 0, ma[3] = {0, 0, 0}, mb[3] = {0, 0, 0};
        for (int t = 0; t < 5; ++t)
            for (int x = 0; x < 3; ++x) ma[x] += a[3 * t + x] / 5, mb[x] += b[3 * t + x] / 5;
        for (int t = 0; t < 5; ++t)
            for (int x = 0; x < 3; ++x) {
                ca[3 * t + x] = a[3 * t + x] - ma[x], cb[3 * t + x] = b[3 * t + x] - mb[x];
                na += ca[3 * t + x] * ca[3 * t + x], nb += cb[3 * t + x] * cb[3 * t + x];
            }
        const double rmsd = std::sqrt(superposedSquaredDeviation(ca, na, cb, nb));
        // Squared deviations to 1e-4 A^2 (the margin the search relies on).
        EXPECT_NEAR(rmsd * rmsd, expected * expected, 1e-5) << "trial " << trial;
        ++compared;
    }
    EXPECT_EQ(compared, 300);
}

TEST(FragmentLibraryReader, SkipsSeparatorsAndReadsFiveHundredPoints) {
    const std::vector<Fragment> fragments = distinctFragments();
    std::string text = libraryFile(fragments);
    // Separators of the other kind, blank lines and a long point line, and
    // lines after the 500th point that are never read.
    std::string lines;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (n == 30) lines += "   ----------\n\n";
        if (n == 45) line += "   1.0 2.0 extra fields " + std::string(5000, 'x');
        lines += line + "\n";
    }
    lines += "garbage after the library\n";
    FragmentLibrary library = loaded(lines);
    ASSERT_EQ(library.points.size(), 1500u);
    for (int f : {0, 7, 37, 99})
        for (int t = 0; t < 5; ++t)
            for (int x = 0; x < 3; ++x)
                EXPECT_DOUBLE_EQ(library.points[(f * 5 + t) * 3 + x], rounded(fragments[f])[t][x]) << f << " " << t;
}

TEST(FragmentLibraryReader, ErrorsNameTheFileAndLine) {
    const std::string good = libraryFile(distinctFragments());
    struct Case {
        std::string text;
        std::string message;
    };
    std::string badPoint = good;
    badPoint.replace(badPoint.find("* fragment 3\n") + 13, 0, "1.0 2.0\n");
    const Case cases[] = {
        {badPoint, "ERROR: lib.txt: line 40: a fragment point needs three numbers x y z"},
        {good.substr(0, good.find("* fragment 99")),
         "ERROR: lib.txt: the library ends after 495 of the 500 fragment points (100 fragments of 5)"},
        {"only\nthree\nlines\n", "ERROR: lib.txt: the library ends after 0 of the 500 fragment points (100 fragments of 5)"},
    };
    for (const Case& c : cases) {
        try {
            loaded(c.text);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const RivoInputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(FragmentLibraryClosest, AMovedFragmentFindsItselfAndTiesKeepTheSmallerIndex) {
    std::vector<Fragment> fragments = distinctFragments();
    fragments[60] = fragments[37];  // an identical later fragment
    FragmentLibrary library = loaded(libraryFile(fragments));
    const double shift[3] = {-10, 3, 22};
    for (int f : {0, 12, 37, 99}) {
        double points[15], window[15];
        flatten(rounded(fragments[f]), points);
        moved(points, window, 1.1 + f, shift);
        EXPECT_EQ(library.closest(window), f) << f;
        EXPECT_NEAR(library.rmsd(f, window), 0.0, 1e-3);  // sqrt of a rounding-level residual
        // The choice is the least RMSD of the structure model's superposition.
        int best = 0;
        double bestRMSD = kNoRMSD;
        for (int g = 0; g < 100; ++g) {
            double lib[15];
            flatten(rounded(fragments[g]), lib);
            const double r = modelRMSD(lib, window);
            if (r < bestRMSD) bestRMSD = r, best = g;
        }
        EXPECT_EQ(best, f);
    }
    // A window made of missing atoms (all at the origin) fits the most
    // compact fragment best, whatever it is: never an index outside.
    double origin[15] = {0};
    const int label = library.closest(origin);
    EXPECT_GE(label, 0);
    EXPECT_LT(label, 100);
}

}  // namespace
