// Silences std::cout and std::cerr for a fuzz target's lifetime of one
// input: the readers report progress on them, which would only slow the
// run and flood its log.
#pragma once

#include <iostream>
#include <streambuf>

namespace fuzz_support {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class SilencedStreams {
public:
    SilencedStreams() : out_(std::cout.rdbuf(&null_)), err_(std::cerr.rdbuf(&null_)) {}
    ~SilencedStreams() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }

private:
    NullBuffer null_;
    std::streambuf* out_;
    std::streambuf* err_;
};

}  // namespace fuzz_support
