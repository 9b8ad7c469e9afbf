#include "text_lines.h"

std::istream& getTextLine(std::istream& in, std::string& line) {
    // A configuration saved on Windows kept the '\r' in its last value, so
    // the parameter file it named ("beta.par\r") was never opened.
    if (std::getline(in, line) && !line.empty() && line.back() == '\r') line.pop_back();
    return in;
}
