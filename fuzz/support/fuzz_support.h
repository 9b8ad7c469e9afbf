// Helpers shared by the fuzz targets.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace fuzz_support {

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A stream buffer that takes everything and keeps nothing.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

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
    NullBuffer null_;
    std::streambuf* oldErr_;
    std::streambuf* oldOut_;
};

// Like QuietStreams, but keeps what standard error gets, for a target that
// checks a reader's messages.
class CapturedErr {
public:
    CapturedErr() : oldErr_(std::cerr.rdbuf(err_.rdbuf())), oldOut_(std::cout.rdbuf(&null_)) {}
    ~CapturedErr() {
        std::cerr.rdbuf(oldErr_);
        std::cout.rdbuf(oldOut_);
    }
    CapturedErr(const CapturedErr&) = delete;
    CapturedErr& operator=(const CapturedErr&) = delete;
    std::string text() const { return err_.str(); }

private:
    NullBuffer null_;
    std::ostringstream err_;
    std::streambuf* oldErr_;
    std::streambuf* oldOut_;
};

// The scratch directory of this process, made under the system's temporary
// directory (TMPDIR) at the first call and removed with its contents when
// the process ends normally.  Every file a target writes goes here, never
// into the directory the target is run from: a target run by hand from the
// top of a clone leaves nothing in the tree.  Its path is printed once, so
// that a run that crashed while working in it (WorkingDirectory) can be
// followed there.
inline const std::string& scratchDirectory() {
    struct Scratch {
        std::string path;
        Scratch() {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/strucscore-fuzz-XXXXXX";
            if (!::mkdtemp(&pattern[0])) {
                std::perror("strucscore fuzz target: cannot make a scratch directory");
                std::abort();
            }
            path = pattern;
            std::fprintf(stderr, "scratch directory of this fuzz target: %s\n", path.c_str());
        }
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Scratch scratch;
    return scratch.path;
}

// The path of `name` in the scratch directory.
inline std::string scratchPath(const std::string& name) { return scratchDirectory() + "/" + name; }

// Writes `content` to the file `path`.
inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << content;
}

// Writes the input to the file `name` of the scratch directory; returns its
// path.
inline std::string writeInput(const std::string& name, const std::string& content) {
    const std::string path = scratchPath(name);
    writeFile(path, content);
    return path;
}

// Makes `directory` the working directory while it lives, for code that
// reads or writes names relative to it (a program's ./config tables, its
// output files); the directory it was run from again afterwards.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& directory) : previous_(::open(".", O_RDONLY | O_DIRECTORY)) {
        if (previous_ < 0 || ::chdir(directory.c_str()) != 0) std::abort();
    }
    ~WorkingDirectory() {
        if (::fchdir(previous_) != 0) std::abort();
        ::close(previous_);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    int previous_;
};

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
