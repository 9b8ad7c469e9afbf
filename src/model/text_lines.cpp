#include "text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

std::istream& getTextLine(std::istream& in, std::string& line) {
    // A configuration saved on Windows would keep the '\r' in its last
    // value, so the parameter file it names ("beta.par\r") would never open.
    if (std::getline(in, line) && !line.empty() && line.back() == '\r') line.pop_back();
    return in;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string countOf(long long count, const std::string& noun, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? noun : plural.empty() ? noun + "s" : plural);
}

bool isGzipFile(const std::string& path) {
    // Two bytes read without a stdio buffer: every decoy passes here.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    unsigned char magic[2] = {0, 0};
    const bool gzip = ::read(fd, magic, 2) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    ::close(fd);
    return gzip;
}

bool readTextLines(const std::string& path, std::vector<std::string>& lines, std::string& why) {
    if (isDirectory(path)) {
        why = std::strerror(EISDIR);
        return false;
    }
    errno = 0;
    std::ifstream in(path.c_str());
    if (!in) {
        why = errno != 0 ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    std::string line;
    while (getTextLine(in, line)) lines.push_back(line);
    if (in.bad()) {
        why = "read error";
        return false;
    }
    return true;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

WordReader::WordReader(std::istream& in, int linesBefore) : in_(in), line_(linesBefore) {}

bool WordReader::fillLine() {
    if (!getTextLine(in_, text_)) return false;
    pos_ = 0;
    ++line_;
    return true;
}

bool WordReader::atEnd() {
    for (;;) {
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
        if (pos_ < text_.size()) return false;
        if (!fillLine()) return true;
    }
}

bool WordReader::next(std::string& word) {
    if (atEnd()) return false;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !isBlank(text_[pos_])) ++pos_;
    word.assign(text_, start, pos_ - start);
    return true;
}

void warnUnopenedFile(const std::string& path, const std::string& consequence) {
    if (path.find_first_not_of(' ') == std::string::npos) return;
    std::cerr << "Warning: cannot open " << path << "; " << consequence << std::endl;
}
