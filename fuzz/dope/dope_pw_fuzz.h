// Shared by the DOPE-PW fuzz targets.
#pragma once

#include <iostream>
#include <streambuf>

namespace dope_pw_fuzz {

// Sends std::cerr nowhere while it lives: the readers' progress and skip
// lines would fill the fuzzing log.
class QuietErrors {
public:
    QuietErrors() : saved_(std::cerr.rdbuf(&discard_)) {}
    ~QuietErrors() { std::cerr.rdbuf(saved_); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    struct Discard : std::streambuf {
        int overflow(int c) override { return c; }
    };
    Discard discard_;
    std::streambuf* saved_;
};

}  // namespace dope_pw_fuzz
