#include "ca_trace.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "pdb_reader.h"
#include "pdb_records.h"
#include "text_lines.h"
#include "tokenizer.h"

namespace {

// Fills a trace position by position and cuts its chains.
class TraceBuilder {
public:
    explicit TraceBuilder(CATrace& trace) : trace_(trace) {
        trace_.xyz.clear();
        trace_.present.clear();
        trace_.keys.clear();
        trace_.chains.clear();
        trace_.byKey.clear();
        trace_.complete = true;
    }

    // An entry that holds no residue (a numbering-gap placeholder).
    void addPlaceholder() {
        trace_.xyz.insert(trace_.xyz.end(), 3, 0.0);
        trace_.present.push_back(0);
        trace_.keys.push_back(ResidueKey());
        trace_.complete = false;
    }

    // A residue; `ca` is its CA (x, y, z) or nullptr.
    void addResidue(char id, int number, char insertion, const double* ca) {
        const bool repeated = number == previousNumber_ && codesOfNumber_.find(insertion) != std::string::npos;
        if (segments_.empty() || id != segments_.back().id || number < previousNumber_ || repeated) {
            segments_.push_back(Segment{id, number, number, false});
            codesOfNumber_.clear();
        } else if (number != previousNumber_) {
            codesOfNumber_.clear();
        }
        codesOfNumber_ += insertion;
        previousNumber_ = number;
        Segment& segment = segments_.back();
        segment.lastNumber = number;
        if (ca) {
            segment.hasCA = true;
            trace_.xyz.insert(trace_.xyz.end(), ca, ca + 3);
        } else {
            trace_.xyz.insert(trace_.xyz.end(), 3, 0.0);
            trace_.complete = false;
        }
        trace_.present.push_back(ca ? 1 : 0);
        // The segment's index for now; finish() makes it the chain's.
        ResidueKey key;
        key.chain = static_cast<int>(segments_.size()) - 1;
        key.number = number;
        key.insertion = insertion;
        trace_.keys.push_back(key);
    }

    void finish() {
        // Only chains holding a CA are listed; the others' residues keep
        // chain -1 and pair with nothing.
        std::vector<int> chainOf(segments_.size(), -1);
        int occurrences[256] = {0};
        for (std::size_t s = 0; s < segments_.size(); ++s) {
            if (!segments_[s].hasCA) continue;
            chainOf[s] = static_cast<int>(trace_.chains.size());
            TraceChain chain;
            chain.id = segments_[s].id;
            chain.occurrence = occurrences[static_cast<unsigned char>(chain.id)]++;
            chain.firstNumber = segments_[s].firstNumber;
            chain.lastNumber = segments_[s].lastNumber;
            trace_.chains.push_back(chain);
        }
        for (ResidueKey& key : trace_.keys)
            if (key.chain >= 0) key.chain = chainOf[static_cast<std::size_t>(key.chain)];
        for (std::size_t position = 0; position < trace_.present.size(); ++position)
            if (trace_.present[position]) trace_.byKey.push_back(static_cast<int>(position));
        // Numbers rise along a chain; only insertion codes can stand out of
        // order (184A before 184).
        const std::vector<ResidueKey>& keys = trace_.keys;
        std::sort(trace_.byKey.begin(), trace_.byKey.end(), [&keys](int p, int q) {
            return keys[static_cast<std::size_t>(p)] < keys[static_cast<std::size_t>(q)];
        });
        std::size_t k = 0;
        for (std::size_t c = 0; c < trace_.chains.size(); ++c) {
            trace_.chains[c].begin = k;
            while (k < trace_.byKey.size() &&
                   keys[static_cast<std::size_t>(trace_.byKey[k])].chain == static_cast<int>(c))
                ++k;
            trace_.chains[c].end = k;
        }
    }

private:
    struct Segment {
        char id;
        int firstNumber, lastNumber;
        bool hasCA;
    };
    CATrace& trace_;
    std::vector<Segment> segments_;
    int previousNumber_ = 0;
    std::string codesOfNumber_;  // insertion codes of the chain's current number so far
};

// The residue being read: a run of records of one chain, number and code.
struct PendingResidue {
    bool open = false;
    char chain = ' ';
    int number = 0;
    char insertion = ' ';
    bool atomRecords = false;  // some record is ATOM (not HETATM)
    bool caSeen = false;       // its first CA record has been read
    bool caUsable = false;
    double ca[3] = {0, 0, 0};
};

void flush(const PendingResidue& residue, TraceBuilder& builder) {
    if (!residue.open || (!residue.atomRecords && !residue.caSeen)) return;
    builder.addResidue(residue.chain, residue.number, residue.insertion, residue.caUsable ? residue.ca : nullptr);
}

bool isHetatm(const std::string& line) { return line.compare(0, 6, "HETATM") == 0; }

// The atom name (columns 13-16) is CA, as parseAtomRecord trims it (of
// blanks), asked of every record without copying it.
bool namedCA(const std::string& line) {
    const std::size_t end = std::min<std::size_t>(line.size(), 16);
    std::size_t i = 12;
    while (i < end && line[i] == ' ') ++i;
    if (i + 2 > end || line[i] != 'C' || line[i + 1] != 'A') return false;
    for (std::size_t k = i + 2; k < end; ++k)
        if (line[k] != ' ') return false;
    return true;
}

// A C-alpha, not a calcium ion (also named CA).
bool isCAlpha(const std::string& line, const AtomRecord& record) {
    if (record.atomName != "CA" || record.residueName == "CA") return false;
    std::string element = line.size() > 76 ? line.substr(76, 2) : std::string();
    trim(element);
    if (!element.empty())
        return !(element.size() == 2 && std::toupper(static_cast<unsigned char>(element[0])) == 'C' &&
                 std::toupper(static_cast<unsigned char>(element[1])) == 'A');
    return !(isHetatm(line) && line[12] == 'C');
}

// "ALA 30", "ALA 30A of chain B", as the PDB reader's messages name residues.
std::string residueLabel(const AtomRecord& record) {
    return ::residueLabel(record.residueName, std::to_string(record.number), record.insertion, record.chain);
}

void setReason(std::string* whyEmpty, const std::string& reason) {
    if (whyEmpty) *whyEmpty = reason;
}

}  // namespace

void extractCATrace(const std::vector<RESIDUE>& residues, CATrace& trace) {
    TraceBuilder builder(trace);
    for (const RESIDUE& residue : residues) {
        if (residue.isPlaceholder()) {
            builder.addPlaceholder();
            continue;
        }
        const ATOM* ca = residue.findAtom(AT_CA);
        const double point[3] = {ca ? ca->x : 0.0, ca ? ca->y : 0.0, ca ? ca->z : 0.0};
        builder.addResidue(' ', residue.number, residue.insertion, ca ? point : nullptr);
    }
    builder.finish();
}

bool readCATrace(const std::string& path, CATrace& trace, bool warnUnusable, std::string* whyEmpty) {
    TraceBuilder builder(trace);
    setReason(whyEmpty, "");
    if (refuseDirectory(path)) {
        builder.finish();
        return false;
    }
    std::ifstream in(path.c_str());
    if (!in) {
        builder.finish();
        setReason(whyEmpty, "the file cannot be opened");
        return false;
    }
    FirstModelFilter model;
    AtomRecord record;
    PendingResidue residue;
    std::string keyColumns;  // columns 22-27 of the residue's latest parsed record
    long lineNumber = 0, records = 0, caRecords = 0, endLine = 0;
    std::string line;
    while (getTextLine(in, line)) {
        ++lineNumber;
        const FirstModelFilter::Verdict verdict = model.next(line);
        if (verdict == FirstModelFilter::Stop) {
            endLine = lineNumber;
            break;
        }
        if (verdict == FirstModelFilter::PassOver || !isAtomRecord(line)) continue;
        ++records;
        // Most records are other atoms of the residue before: their chain,
        // number and code columns read as before, and only a residue's
        // first record and its CA records are parsed (a decoy of the
        // distance matrix is read twice, once by its scoring reader).
        const bool sameColumns = residue.open && line.size() >= 21 && line.compare(21, 6, keyColumns) == 0;
        if (!sameColumns) {
            keyColumns.assign(line, std::min<std::size_t>(21, line.size()), 6);
            char chain, insertion;
            int number;
            atomRecordResidue(line, chain, number, insertion);
            if (!residue.open || chain != residue.chain || number != residue.number || insertion != residue.insertion) {
                flush(residue, builder);
                residue = PendingResidue();
                residue.open = true;
                residue.chain = chain;
                residue.number = number;
                residue.insertion = insertion;
            }
        }
        if (!isHetatm(line)) residue.atomRecords = true;
        if (residue.caSeen || !namedCA(line)) continue;
        parseAtomRecord(line, record);
        if (!isCAlpha(line, record)) continue;
        residue.caSeen = true;
        ++caRecords;
        if (isUsablePosition(record.x, record.y, record.z)) {
            residue.caUsable = true;
            residue.ca[0] = record.x;
            residue.ca[1] = record.y;
            residue.ca[2] = record.z;
        } else if (warnUnusable) {
            warnUnusableAtom(path, lineNumber, "CA", residueLabel(record), record.x, record.y, record.z);
        }
    }
    flush(residue, builder);
    builder.finish();
    if (!trace.byKey.empty()) return true;
    if (lineNumber == 0)
        setReason(whyEmpty, "the file is empty");
    else if (records == 0 && endLine > 0)
        setReason(whyEmpty, "no ATOM or HETATM record before the END record at line " + std::to_string(endLine));
    else if (records == 0)
        setReason(whyEmpty, "no ATOM or HETATM record");
    else if (caRecords == 0)
        setReason(whyEmpty, "no residue holds a C-alpha atom (named CA)");
    else
        setReason(whyEmpty, "no CA has a usable coordinate");
    return false;
}
