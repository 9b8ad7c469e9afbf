#include "text_lines.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

std::istream& getTextLine(std::istream& in, std::string& line) {
    // A configuration saved on Windows kept the '\r' in its last value, so
    // the parameter file it named ("beta.par\r") was never opened.
    if (std::getline(in, line) && !line.empty() && line.back() == '\r') line.pop_back();
    return in;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
