/*
 * Reads text files and streams line by line with Windows line ends tolerated, guesses a file's
 * content from its first bytes, and splits streams into words that carry their line numbers.
 * getTextLine is the shared line step: readTextLines and WordReader::fillLine both go through it,
 * so no caller sees the trailing '\r'. contentOf reads at most kFileHeadBytes with raw system
 * calls and passes them to contentOfHead. That function checks the gzip signature first, then NUL
 * bytes and lead bytes, and last the first meaningful line. WordReader keeps one line, a cursor
 * into it and a line count, and reads the next line only once the cursor passes the end.
 */
#include "text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
    // The ternary nests as count == 1 ? noun : (plural.empty() ? ... : plural), so countOf(0,
    // "residue") gives "0 residues" and countOf(-1, "residue") gives "-1 residues".
    return std::to_string(count) + " " + (count == 1 ? noun : plural.empty() ? noun + "s" : plural);
}

namespace {

bool startsWithNoCase(const std::string& text, std::size_t from, const char* word) {
    // Only the text side is lowered, so `word` must be given in lower case; running off the end of
    // `text` is a mismatch, so "dat" does not start with "data_".
    for (std::size_t k = 0; word[k] != '\0'; ++k, ++from)
        if (from >= text.size() || std::tolower(static_cast<unsigned char>(text[from])) != word[k]) return false;
    return true;
}

// Whether the first line of `head` that is neither blank nor a '#' comment
// starts as only mmCIF (of the CIF syntax) does.
bool startsAsMmCif(const std::string& head) {
    // compare on a head shorter than three bytes just compares unequal, so an empty or one-byte
    // head starts at 0.
    std::size_t at = head.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    while (at < head.size()) {
        while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r')) ++at;
        // A blank line reaches its '\n' here and a comment line its '#', and both fall through to
        // the next line; "  # note\n_entry.id x" is MmCif.
        if (at < head.size() && head[at] != '\n' && head[at] != '#')
            return head[at] == '_' || startsWithNoCase(head, at, "data_") || startsWithNoCase(head, at, "loop_");
        at = head.find('\n', at);
        // A last line without '\n' ends the scan, so a head made only of blank and comment lines
        // gives false.
        if (at == std::string::npos) break;
        ++at;
    }
    return false;
}

}  // namespace

FileContent contentOfHead(const std::string& head) {
    const auto byte = [&head](std::size_t k) { return static_cast<unsigned char>(head[k]); };
    // The signature is tested before the NUL scan because compressed data may well hold NUL bytes
    // and would otherwise be called Binary.
    if (head.size() >= 2 && byte(0) == 0x1f && byte(1) == 0x8b) return FileContent::Gzip;
    if (head.find('\0') != std::string::npos) return FileContent::Binary;
    if (!head.empty() && ((byte(0) >= 0x80 && byte(0) <= 0x8f) || byte(0) == 0xde || byte(0) == 0xdf))
        return FileContent::Binary;
    return startsAsMmCif(head) ? FileContent::MmCif : FileContent::Text;
}

FileContent contentOf(const std::string& path) {
    // Read without a stdio buffer: every decoy passes here.
    const int fd = ::open(path.c_str(), O_RDONLY);
    // An unopenable file counts as Text so that the reader's own open fails and names the error.
    if (fd < 0) return FileContent::Text;
    std::string head(kFileHeadBytes, '\0');
    std::size_t size = 0;
    // read may return fewer bytes than asked; an interrupted call is retried, while end of file
    // (0) or an error stops with what was read so far.
    while (size < head.size()) {
        const ssize_t got = ::read(fd, &head[size], head.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Without this resize, the '\0' filler of a file shorter than kFileHeadBytes would make every
    // short file look Binary.
    head.resize(size);
    return contentOfHead(head);
}

bool readTextLines(const std::string& path, std::vector<std::string>& lines, std::string& why) {
    // The directory is refused up front, because an ifstream on a directory can open and then just
    // read nothing.
    if (isDirectory(path)) {
        why = std::strerror(EISDIR);
        return false;
    }
    // errno is cleared so that a stale value from an earlier call is not reported as the reason.
    errno = 0;
    std::ifstream in(path.c_str());
    if (!in) {
        why = errno != 0 ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    std::string line;
    while (getTextLine(in, line)) lines.push_back(line);
    // Reaching end of file sets failbit and ends the loop normally; only badbit counts as a read
    // error, and lines read before it stay in `lines`.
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
    // Every line read counts, blank ones too, so line_ tracks the file even where no word stands.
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
    // Only ' ' counts as blank here, so a name made of tabs would still be reported.
    if (path.find_first_not_of(' ') == std::string::npos) return;
    std::cerr << "Warning: cannot open " << path << "; " << consequence << std::endl;
}
