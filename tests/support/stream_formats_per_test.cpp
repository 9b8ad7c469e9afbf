// Every test of a test program starts with standard output and standard
// error in the format they had when the program started.  Code under test
// may set a format that stays for the rest of a run of the program (RIVO
// prints standard error in fixed notation from its first backbone pair
// on), and a test program runs all its tests in one process, in any order
// (--gtest_shuffle): what one test leaves must not change what another
// reads.  Linked into every test program.
#include <gtest/gtest.h>

#include <optional>

#include "test_support.h"

namespace {

class StreamFormatsPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { formats_.emplace(); }
    void OnTestEnd(const testing::TestInfo&) override { formats_.reset(); }

private:
    std::optional<testing_support::StreamFormats> formats_;
};

// Registered before main() runs the tests; the listener list owns it.
const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new StreamFormatsPerTest);
    return true;
}();

}  // namespace
