// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace fuzz_support {

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Sends standard output and standard error nowhere while it lives: the
// readers report progress and skipped lines there, which would only slow a
// fuzz run and flood its log.
class QuietStreams {
public:
    QuietStreams() : oldErr_(std::cerr.rdbuf(&null_)), oldOut_(std::cout.rdbuf(&null_)) {}
    ~QuietStreams() {
        std::cerr.rdbuf(oldErr_);
        std::cout.rdbuf(oldOut_);
    }
    QuietStreams(const QuietStreams&) = delete;
    QuietStreams& operator=(const QuietStreams&) = delete;

private:
    struct NullBuffer : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    NullBuffer null_;
    std::streambuf* oldErr_;
    std::streambuf* oldOut_;
};

// Writes the input to a file of the current (scratch) directory; returns
// its name.
inline std::string writeInput(const std::string& name, const std::string& content) {
    std::ofstream(name.c_str(), std::ios::binary | std::ios::trunc) << content;
    return name;
}

// Cuts an input into `count` parts at the lines "====" (missing parts are
// empty), so that one input can hold a configuration and the table it
// names, or the words of a command line and a file.
inline std::vector<std::string> parts(const std::string& input, std::size_t count) {
    std::vector<std::string> out(count);
    const std::string mark = "\n====\n";
    std::size_t from = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = k + 1 < count ? input.find(mark, from) : std::string::npos;
        out[k] = input.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos) break;
        from = at + mark.size();
    }
    return out;
}

}  // namespace fuzz_support
