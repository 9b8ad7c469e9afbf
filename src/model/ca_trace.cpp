#include "ca_trace.h"

#include <algorithm>
#include <fstream>
#include <unordered_set>

#include "chain_records.h"
#include "pdb_reader.h"
#include "pdb_records.h"
#include "text_lines.h"

namespace {

// Fills a trace position by position and cuts its chains.
class TraceBuilder {
public:
    explicit TraceBuilder(CATrace& trace) : trace_(trace) {
        trace_.xyz.clear();
        trace_.present.clear();
        trace_.keys.clear();
        trace_.names.clear();
        trace_.chains.clear();
        trace_.byKey.clear();
        trace_.complete = true;
        std::fill(std::begin(open_), std::end(open_), -1);
    }

    // An entry that holds no residue (a numbering-gap placeholder).
    void addPlaceholder() {
        trace_.xyz.insert(trace_.xyz.end(), 3, 0.0);
        trace_.present.push_back(0);
        trace_.keys.push_back(ResidueKey());
        trace_.names.push_back(0);
        trace_.complete = false;
    }

    // A residue; `ca` is its CA (x, y, z) or nullptr, `name` its
    // residueNameCode.
    void addResidue(char id, int number, char insertion, const double* ca, std::uint32_t name) {
        // Under one identifier, a key seen before starts the next chain of
        // that identifier; any other order of numbers is one chain.  The
        // key of the residue just before continues its run.
        int& open = open_[static_cast<unsigned char>(id)];
        const long long key = static_cast<long long>(number) * 256 + static_cast<unsigned char>(insertion);
        int repeat = 0;
        if (open >= 0 && !trace_.keys.empty() && trace_.keys.back().chain == open &&
            trace_.keys.back().number == number && trace_.keys.back().insertion == insertion) {
            repeat = trace_.keys.back().repeat + 1;
        } else if (open < 0 || !segments_[static_cast<std::size_t>(open)].keys.insert(key).second) {
            open = static_cast<int>(segments_.size());
            segments_.push_back(Segment{id, number, number, false, {key}});
        }
        Segment& segment = segments_[static_cast<std::size_t>(open)];
        segment.lowestNumber = std::min(segment.lowestNumber, number);
        segment.highestNumber = std::max(segment.highestNumber, number);
        if (ca) {
            segment.hasCA = true;
            trace_.xyz.insert(trace_.xyz.end(), ca, ca + 3);
        } else {
            trace_.xyz.insert(trace_.xyz.end(), 3, 0.0);
            trace_.complete = false;
        }
        trace_.present.push_back(ca ? 1 : 0);
        trace_.names.push_back(name);
        // The segment's index for now; finish() makes it the chain's.
        ResidueKey residueKey;
        residueKey.chain = open;
        residueKey.number = number;
        residueKey.insertion = insertion;
        residueKey.repeat = repeat;
        trace_.keys.push_back(residueKey);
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
            chain.lowestNumber = segments_[s].lowestNumber;
            chain.highestNumber = segments_[s].highestNumber;
            trace_.chains.push_back(chain);
        }
        // Each residue of a run learns the run's length from its last one.
        for (std::size_t k = trace_.keys.size(); k-- > 0;) {
            ResidueKey& key = trace_.keys[k];
            const bool continued = k + 1 < trace_.keys.size() && trace_.keys[k + 1].repeat > 0;
            key.run = continued ? trace_.keys[k + 1].run : key.repeat + 1;
        }
        for (ResidueKey& key : trace_.keys)
            if (key.chain >= 0) key.chain = chainOf[static_cast<std::size_t>(key.chain)];
        for (std::size_t position = 0; position < trace_.present.size(); ++position)
            if (trace_.present[position]) trace_.byKey.push_back(static_cast<int>(position));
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
        int lowestNumber, highestNumber;
        bool hasCA;
        std::unordered_set<long long> keys;  // number and code of its residues
    };
    CATrace& trace_;
    std::vector<Segment> segments_;
    int open_[256];  // per identifier, the segment its next residue joins (-1: none yet)
};

// The CA of a residue as the file gives it.
struct ResidueCA {
    bool seen = false;  // its first C-alpha record has been read
    long line = 0;
    double xyz[3] = {0, 0, 0};
};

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
        builder.addResidue(' ', residue.number, residue.insertion, ca ? point : nullptr,
                           residueNameCode(residue.name));
    }
    builder.finish();
}

bool readCATrace(const std::string& path, CATrace& trace, bool warn, std::string* whyEmpty,
                 const std::string& label) {
    TraceBuilder builder(trace);
    setReason(whyEmpty, "");
    const std::string& name = label.empty() ? path : label;
    if (refuseNonDecoyFile(path, name)) {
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
    ChainRecords chain;
    std::vector<ResidueCA> cas;  // by the chain rule's index
    long lineNumber = 0, records = 0, endLine = 0;
    std::string line;
    while (getTextLine(in, line)) {
        ++lineNumber;
        const FirstModelFilter::Verdict verdict = model.next(line);
        if (verdict == FirstModelFilter::Stop) {
            endLine = lineNumber;
            break;
        }
        if (verdict != FirstModelFilter::Inside) continue;
        const int index = chain.next(line);
        if (index < 0) continue;
        ++records;
        if (static_cast<std::size_t>(index) == cas.size()) cas.emplace_back();
        ResidueCA& ca = cas[static_cast<std::size_t>(index)];
        if (ca.seen || !chain.lastIsCAlpha()) continue;
        ca.seen = true;
        ca.line = lineNumber;
        ca.xyz[0] = coordinateField(line, 31);
        ca.xyz[1] = coordinateField(line, 39);
        ca.xyz[2] = coordinateField(line, 47);
    }
    chain.finish();
    if (warn) chain.warnReading(name);
    long chainCAs = 0;
    for (std::size_t k = 0; k < cas.size(); ++k) {
        if (!chain.inChain(static_cast<int>(k))) continue;
        const ChainRecords::Residue& residue = chain.residue(static_cast<int>(k));
        const ResidueCA& ca = cas[k];
        chainCAs += ca.seen;
        const bool usable = ca.seen && isUsablePosition(ca.xyz[0], ca.xyz[1], ca.xyz[2]);
        if (ca.seen && !usable && warn)
            warnUnusableAtom(name, ca.line, "CA",
                             residueLabel(residue.name, std::to_string(residue.number), residue.insertion,
                                          residue.chain),
                             ca.xyz[0], ca.xyz[1], ca.xyz[2]);
        builder.addResidue(residue.chain, residue.number, residue.insertion, usable ? ca.xyz : nullptr,
                           residueNameCode(residue.name));
    }
    builder.finish();
    if (!trace.byKey.empty()) return true;
    if (lineNumber == 0)
        setReason(whyEmpty, "the file is empty");
    else if (records == 0 && endLine > 0)
        setReason(whyEmpty, "no ATOM or HETATM record before the END record at line " + std::to_string(endLine));
    else if (records == 0)
        setReason(whyEmpty, "no ATOM or HETATM record");
    else if (chainCAs > 0)
        setReason(whyEmpty, "no CA has a usable coordinate");
    else if (std::any_of(cas.begin(), cas.end(), [](const ResidueCA& ca) { return ca.seen; }))
        setReason(whyEmpty, "no residue with a C-alpha atom belongs to a protein chain (residues of HETATM "
                            "records only count inside a chain of ATOM records)");
    else
        setReason(whyEmpty, "no residue holds a C-alpha atom (named CA)");
    return false;
}
