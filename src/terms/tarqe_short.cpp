#include "tarqe_short.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "tarqe_frame.h"
#include "tarqe_tables.h"

namespace {

double e14Lookup(const double (&table)[20][20][24], int a, int b, double x) {
    if (!tarqeCodesKnown(a, b)) return 0.0;
    return table[a][b][tarqeE14Bin(x)];
}

// A coordinate as the error stream prints it by default (six significant
// digits), without the stream: the lines of a decoy with many coinciding
// CA atoms cost more through it than the lookups.  A +0 is written
// directly.
void appendCoordinate(std::string& out, double v) {
    if (v == 0.0 && !std::signbit(v)) {
        out += '0';
        return;
    }
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.6g", v);
    if (length > 0) out.append(text, std::min(static_cast<std::size_t>(length), sizeof text - 1));
}

// "ERROR::" line for two residues whose CA atoms coincide, with the stored
// coordinates.
void reportZeroDistance(std::string& out, const std::vector<RESIDUE>& residues, std::size_t j, std::size_t i) {
    // Both residues hold their CA: only CA atoms that are there coincide.
    auto residue = [&](std::size_t k) {
        const ATOM& ca = *residues[k].findAtom(AT_CA);
        out += residues[k].name + "[" + std::to_string(k) + "](";
        appendCoordinate(out, ca.x);
        out += ',';
        appendCoordinate(out, ca.y);
        out += ',';
        appendCoordinate(out, ca.z);
        out += ')';
    };
    out += "ERROR::";
    residue(j);
    residue(i);
    out += '\n';
}

}  // namespace

int ScoringByTarqeShort::Init(std::string) {
    ReadE13Comm("./config/CA13.comm");
    ReadE14Comm("./config/CA14.comm");
    ReadE14hComm("./config/CA14h.comm");
    ReadE14sComm("./config/CA14s.comm");
    ReadE15Comm("./config/CA15.comm");
    ReadE15hComm("./config/CA15h.comm");
    ReadE15sComm("./config/CA15s.comm");
    return 1;
}

int ScoringByTarqeShort::ReadE13Comm(std::string path) {
    readCommFile(path, "Reading CA13.comm file ", CommLayout::CA13, &tableE13[0][0][0]);
    return 1;
}

int ScoringByTarqeShort::ReadE14Comm(std::string path) {
    readCommFile(path, "Reading CA14.comm file ", CommLayout::CA14, &tableE14[0][0][0]);
    return 1;
}

int ScoringByTarqeShort::ReadE14hComm(std::string path) {
    readCommFile(path, "Reading CA14h.comm file ", CommLayout::CA14, &tableE14h[0][0][0]);
    return 1;
}

int ScoringByTarqeShort::ReadE14sComm(std::string path) {
    readCommFile(path, "Reading CA14s.comm file ", CommLayout::CA14, &tableE14s[0][0][0]);
    return 1;
}

double ScoringByTarqeShort::E13(int a, int b, double d) const {
    if (!tarqeCodesKnown(a, b)) return 0.0;
    return tableE13[a][b][d < 6.03 ? 0 : 1];
}

double ScoringByTarqeShort::E14(int a, int b, double x) const { return e14Lookup(tableE14, a, b, x); }
double ScoringByTarqeShort::E14h(int a, int b, double x) const { return e14Lookup(tableE14h, a, b, x); }
double ScoringByTarqeShort::E14s(int a, int b, double x) const { return e14Lookup(tableE14s, a, b, x); }

double ScoringByTarqeShort::CalculateE14(int a, int b, double d, int sign, const std::string& ss, int pos) const {
    const double x = d * sign;
    if (tarqeSSRun(ss, pos, 4, 'H')) return E14h(a, b, x);
    if (tarqeSSRun(ss, pos, 1, 'S') && tarqeSSRun(ss, pos + 1, 3, 'E')) return E14s(a, b, x);
    return E14(a, b, x);
}

double ScoringByTarqeShort::evaluate(std::string& sequence, std::string& ss, std::vector<RESIDUE>& residues, int) {
    sumE13 = sumE14 = sumE15 = 0.0;
    const std::size_t n = residues.size();
    TarqeAtoms ca;
    collectTarqeAtoms(residues, AT_CA, ca);
    const std::vector<Vec3f>& P = ca.at;
    const std::vector<char>& has = ca.present;
    const std::vector<int> code = tarqeResidueCodes(sequence, n);
    // The zero-distance lines of one decoy go out in one piece: the
    // unbuffered error stream would make a system call of every field.
    std::string errors;
    // A term is scored only when the CA atoms it measures are there: a
    // residue without CA (a gap placeholder) lends no position, so the
    // distances across a gap, and the handedness of a turn over it, are
    // not scored.
    for (std::size_t i = 0; i + 2 < n; ++i) {
        if (!has[i]) continue;
        const int pos = static_cast<int>(i);
        // A zero distance at any reach ends this residue's terms: the
        // longer reaches of a coinciding pair are not looked up either.
        if (has[i + 2]) {
            const float d13 = lengthOf(P[i + 2] - P[i]);
            if (d13 == 0.0f) {
                reportZeroDistance(errors, residues, i + 2, i);
                continue;
            }
            sumE13 += E13(code[i], code[i + 2], d13);
        }
        if (i + 3 >= n) continue;
        if (has[i + 1] && has[i + 2] && has[i + 3]) {
            const float d14 = lengthOf(P[i + 3] - P[i]);
            if (d14 == 0.0f) {
                reportZeroDistance(errors, residues, i + 3, i);
                continue;
            }
            // Sign of the virtual torsion CA_i..CA_i+3; a planar quadruple
            // counts as left-handed.
            const Vec3f u = P[i + 1] - P[i], v = P[i + 2] - P[i + 1], w = P[i + 3] - P[i + 2];
            const int sign = (u % v) * w > 0.0f ? 1 : -1;
            sumE14 += CalculateE14(code[i], code[i + 3], d14, sign, ss, pos);
        }
        if (i + 4 >= n || !has[i + 4]) continue;
        const float d15 = lengthOf(P[i + 4] - P[i]);
        if (d15 == 0.0f) {
            reportZeroDistance(errors, residues, i + 4, i);
            continue;
        }
        sumE15 += CalculateE15(code[i], code[i + 4], d15, ss, pos);
    }
    if (!errors.empty()) std::cerr << errors << std::flush;
    return sumE13;
}
