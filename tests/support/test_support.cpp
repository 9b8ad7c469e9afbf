/*
 * Shared test helpers: self-removing temporary directories, fixture paths, text and PDB-record
 * helpers, parsers of a run's output, and stream savers. StreamFormats copies the format of
 * std::cout and std::cerr when built and copies it back when destroyed. CapturedStreams may hold
 * one while it swaps both streams' buffers for strings. runProgram forks, sends the child's output
 * and error to files in its own TempDir, runs the program, and reads both files back after the
 * child ends.
 */
#include "test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
    std::string templ = (fs::temp_directory_path() / "strucscore-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must sit in a writable,
    // NUL-terminated buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // Say why: on a full disk every test that writes a file fails here, and
    // "No space left on device" tells that apart from a fault of the test.
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("cannot make a temporary directory from " + templ + ": " +
                                 std::strerror(errno));
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form does not throw, so a failed removal cannot escape the destructor.
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    fs::path p = fs::path(path_) / name;
    // A name like "a/b.pdb" needs its directory a first.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p.string();
}

std::string TempDir::mkdir(const std::string& name) const {
    fs::path p = fs::path(path_) / name;
    fs::create_directories(p);
    return p.string();
}

std::string TempDir::copy(const std::string& source, const std::string& name) const {
    fs::path p = fs::path(path_) / name;
    fs::create_directories(p.parent_path());
    // recursive copies a whole directory tree; a plain file is copied as it is.
    fs::copy(source, p, fs::copy_options::recursive);
    return p.string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string dataFile(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

std::string exampleFile(const std::string& name) { return std::string(EXAMPLES_DIR) + "/" + name; }

std::vector<std::string> lines(const std::string& text) {
    // getline drops each line end, so "a\nb\n" gives two lines with no trailing empty one.
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

std::string withoutLinesContaining(const std::string& text, const std::string& piece) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.find(piece) == std::string::npos) out += line + "\n";
    return out;
}

std::size_t countOccurrences(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    // Searching again from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

bool isAtomLine(const std::string& line) { return line.compare(0, 4, "ATOM") == 0 || line.compare(0, 6, "HETATM") == 0; }

// stoi skips the field's leading blanks. It throws when the line is shorter than 23 characters or
// the field holds no number.
int residueNumberOf(const std::string& line) { return std::stoi(line.substr(22, 4)); }

std::string atomNameOf(const std::string& line) {
    std::string name = line.substr(12, 4);
    // An all-blank field ends empty: erase(0, npos) clears it, and the next erase(0) removes
    // nothing.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

bool hasHydrogenElement(const std::string& line) { return line.size() >= 78 && line.compare(76, 2, " H") == 0; }

std::string recordsText(const std::vector<std::string>& records) {
    std::string text;
    for (const std::string& line : records) text += line + "\n";
    return text + "END\n";
}

std::string valueOn(const std::string& out, const std::string& name, const std::string& key) {
    for (const std::string& line : lines(out))
        if (line.compare(0, name.size() + 1, name + " ") == 0) {
            const std::size_t at = line.find(key);
            return at == std::string::npos ? std::string() : line.substr(at + key.size());
        }
    return "";
}

std::string resultOf(const std::string& out, const std::string& name) {
    // Matching at the start or just after a line end keeps "a.pdb" from matching inside "xa.pdb";
    // ++at then skips that line end.
    std::size_t at = out.compare(0, name.size() + 1, name + " ") == 0 ? 0 : out.find("\n" + name + " ");
    if (at == std::string::npos) return "";
    if (at > 0) ++at;
    const std::size_t energy = out.find("Energy= ", at);
    if (energy == std::string::npos) return "";
    return out.substr(at + name.size(), out.find('\n', energy) - at - name.size());
}

std::string variantName(std::size_t k) { return "case" + std::to_string(k) + "_variant.pdb"; }
std::string referenceName(std::size_t k) { return "case" + std::to_string(k) + "_reference.pdb"; }

std::string pdbAtom(int serial, const std::string& atom, const std::string& residue, char chain, int number,
                    double x, double y, double z, char altLoc, const std::string& record) {
    // Atom names of up to three characters start in column 14.
    std::string name = atom.size() < 4 ? " " + atom : atom;
    char line[128];
    // Record name in columns 1-6, serial 7-11, atom name 13-16, altLoc 17, residue 18-20, chain
    // 22, number 23-26, then x, y and z from column 31.
    std::snprintf(line, sizeof line, "%-6s%5d %-4s%c%3s %c%4d    %8.3f%8.3f%8.3f  1.00  0.00\n", record.c_str(),
                  serial, name.c_str(), altLoc, residue.c_str(), chain, number, x, y, z);
    return line;
}

std::string threeAlaDecoy() {
    std::string pdb;
    int serial = 1;
    // Residue i + 1 has its CA at x = 3.8 i, with its other atoms at fixed offsets from it;
    // serials run 1 to 15.
    for (int i = 0; i < 3; ++i) {
        const double x = 3.8 * i;
        const struct {
            const char* name;
            double dx, dy, dz;
        } atoms[] = {{"N", -0.5, 1.0, 0}, {"CA", 0, 0, 0}, {"C", 0.5, -1.0, 0.3}, {"O", 0.5, -1.5, 1.2},
                     {"CB", 0, 0.5, -1.4}};
        for (const auto& a : atoms) pdb += pdbAtom(serial++, a.name, "ALA", 'A', i + 1, x + a.dx, a.dy, a.dz);
    }
    return pdb;
}

std::string threeAlaRampTable() {
    std::string table = "ALA CA ALA CA";
    for (int k = 0; k < 30; ++k) table += " " + std::to_string(k);
    return table + "\n";
}

StreamFormats::StreamFormats() {
    // The copies go into streams that own no buffer, so they hold the format only.
    out_.copyfmt(std::cout);
    err_.copyfmt(std::cerr);
}

StreamFormats::~StreamFormats() {
    std::cout.copyfmt(out_);
    std::cerr.copyfmt(err_);
}

CapturedStreams::CapturedStreams(Formats formats) {
    if (formats == Formats::Restore) formats_.emplace();
    oldOut_ = std::cout.rdbuf(out_.rdbuf());
    oldErr_ = std::cerr.rdbuf(err_.rdbuf());
}

CapturedStreams::~CapturedStreams() {
    // The buffers go back before the members are destroyed, so neither stream is left pointing at
    // a destroyed ostringstream; formats_ is destroyed after this and restores the format.
    std::cout.rdbuf(oldOut_);
    std::cerr.rdbuf(oldErr_);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workdir) {
    TempDir io;
    const std::string outPath = io.file("stdout"), errPath = io.file("stderr");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Exit code 126 marks a failed chdir and 127 a failed execv. _exit skips the parent's
        // atexit handlers and the stdio buffers that fork copied.
        if (::chdir(workdir.c_str()) != 0) ::_exit(126);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Reading from /dev/null hits end of file at once instead of waiting for input.
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::dup2(in, 0);
        ::unsetenv("BALL_DATA_PATH");
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    RunResult result;
    // A death by signal is reported as 128 plus the signal number: SIGSEGV (11) gives 139.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

RunResult runStrucscore(const std::vector<std::string>& args, const std::string& workdir) {
    return runProgram(STRUCSCORE_BIN, args, workdir);
}

}  // namespace testing_support
