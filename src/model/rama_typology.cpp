/*
 * Reads a Ramachandran typology from a text file and classifies (phi, psi) pairs with it.
 * LoadFromFile finds the typology start line and hands the stream to RamaTypology::LoadFromStream,
 * which appends one RamaBasin per basin section. Each basin reads its Name and Code and passes its
 * box section to PhiPsiBox. The sections share one end marker, so each reader consumes its own
 * "End section" line and its caller resumes after it.
 */
#include "rama_typology.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>

#include "text_lines.h"
#include "tokenizer.h"

namespace {

const char* const kTypologyStart = "Start typology section";
const char* const kBasinStart = "Start basin section";
const char* const kBoxStart = "Start bounding-box section";
const char* const kSectionEnd = "End section";

// A "key=value" line: false for a line with fewer than two fields.
bool splitSetting(const std::string& line, std::string& key, std::string& value) {
    strtokenizer fields(line, "=");
    if (fields.count_tokens() < 2) return false;
    key = fields.token(0);
    value = fields.token(1);
    return true;
}

// Shifts `angle` by whole turns towards `start` the way the lookup always
// has: modf keeps the sign, so an angle below `start` stays below it.
double wrapFrom(double start, double angle) {
    double whole;
    // Example: start -60 and angle 350 give the fraction 410/360 → 0.139, so the result is -60 +
    // 50 = -10; angle -100 gives the fraction -0.111, so -100 comes back unchanged.
    return start + 360.0 * std::modf((angle - start) / 360.0, &whole);
}

}  // namespace

PhiPsiBox::PhiPsiBox()
    : phiStart(std::numeric_limits<double>::quiet_NaN()), psiStart(std::numeric_limits<double>::quiet_NaN()) {}

int PhiPsiBox::LoadFromStream(std::istream& in) {
    std::string line, key, value;
    while (in && getTextLine(in, line)) {
        if (line.empty()) continue;
        if (line == kSectionEnd) break;
        if (!splitSetting(line, key, value)) continue;
        // A centre read before its length uses the length held at that moment (0 for a new box),
        // so the lower bound becomes the centre itself.
        if (key == "Length[phi]")
            phiLength = parseDoublePrefix(value);
        else if (key == "Length[psi]")
            psiLength = parseDoublePrefix(value);
        else if (key == "Center[phi]")
            phiStart = parseDoublePrefix(value) - 0.5 * phiLength;
        else if (key == "Center[psi]")
            psiStart = parseDoublePrefix(value) - 0.5 * psiLength;
    }
    return 0;
}

bool PhiPsiBox::holds(double phi, double psi) const {
    const double p = wrapFrom(phiStart, phi);
    const double q = wrapFrom(psiStart, psi);
    // A NaN lower bound fails every comparison, so such a box holds nothing.
    return phiStart <= p && p <= phiStart + phiLength && psiStart <= q && q <= psiStart + psiLength;
}

int RamaBasin::LoadFromStream(std::istream& in) {
    std::string line, key, value;
    while (in && getTextLine(in, line)) {
        if (line.empty()) continue;
        if (line == kSectionEnd) break;
        // The box reader consumes the box's own end line, so the next end line this loop sees
        // closes the basin.
        if (line == kBoxStart) {
            box.LoadFromStream(in);
            continue;
        }
        if (!splitSetting(line, key, value)) continue;
        if (key == "Name")
            name = value;
        else if (key == "Code")
            code = parseIntPrefix(value);
    }
    return 0;
}

int RamaTypology::LoadFromStream(std::istream& in) {
    std::string line;
    while (in && getTextLine(in, line)) {
        if (line != kBasinStart) continue;
        basins.push_back(RamaBasin());
        basins.back().LoadFromStream(in);
    }
    return 0;
}

int RamaTypology::LoadFromFile(const std::string& path) {
    std::ifstream in(path.c_str());
    std::cerr << "RamaTypology::LoadFromFile(" << path << ")" << std::endl;
    std::string line;
    while (getTextLine(in, line))
        if (line == kTypologyStart) LoadFromStream(in);
    return 0;
}

int RamaTypology::PhiPsiToRBasin(double phi, double psi) const {
    for (const RamaBasin& basin : basins)
        if (basin.box.holds(phi, psi)) return basin.code;
    return 3;
}
