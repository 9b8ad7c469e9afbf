// ScoreMatrix: a named dense row-major matrix of double.
//
// Two behaviours exist for indexes outside the matrix, chosen when the
// matrix is made:
//  - Strucscore: the access is reported on standard error and goes on with
//    the flat index row * cols + col (so column 5 of a 5-column matrix is
//    the first cell of the next row); a negative flat index yields
//    `default_value`, a flat index past the last cell yields a scratch cell
//    that is reset to 0 for every such access.  Nothing outside the matrix
//    is ever touched.
//  - Rivoscore: any index outside the matrix, and a resize to a zero
//    dimension, are reported and end the run by throwing ScoreMatrixError.
//  - FeatureTools: as Rivoscore, but the messages carry no name (the
//    tools' matrices have none): "ERROR: ScoreMatrix r vs. rows; c vs. cols"
//    and " ERROR: r rows; c cols.".  A negative index is refused like one
//    past the end: a cluster matrix line with a stray minus sign must not
//    read some other cell.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

enum class ScoreMatrixRevision { Strucscore, Rivoscore, FeatureTools };

struct ScoreMatrixError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScoreMatrix {
public:
    explicit ScoreMatrix(ScoreMatrixRevision revision = ScoreMatrixRevision::Strucscore)
        : revision_(revision) {}

    void resize(int r, int c);
    double& operator()(int row, int col);
    void Fill(double value);
    void set(int row, int col, double value);

    ScoreMatrixRevision revision() const { return revision_; }

    // The FeatureTools index rule for a rows x cols table, also for tables
    // of that shape kept elsewhere (the sparse cluster scores): reports and
    // throws ScoreMatrixError unless 0 <= row < rows and 0 <= col < cols.
    static void checkFeatureToolsIndex(int row, int col, int rows, int cols);

    int layers = 0;
    int rows = 0;
    int cols = 0;
    double default_value = 0.0;
    std::vector<double> data;
    std::string name;

private:
    void reportAccess(const char* op, int row, int col) const;

    ScoreMatrixRevision revision_;
    double scratch_ = 0.0;
};
