// A decoy's result line on standard output, begun before its terms are
// evaluated.  Should an evaluation end the run (a RIVO table that no memory
// holds, rivoscore's strict tables), the line already begun is ended, so
// that what scripts parse is never glued to what comes after it.
#pragma once

#include <ostream>

class ResultLine {
public:
    explicit ResultLine(std::ostream& out) : out_(out) {}
    ~ResultLine() {
        if (!finished_) out_ << std::endl;
    }
    ResultLine(const ResultLine&) = delete;
    ResultLine& operator=(const ResultLine&) = delete;
    // The line is complete (its caller writes the line end).
    void finish() { finished_ = true; }

private:
    std::ostream& out_;
    bool finished_ = false;
};
