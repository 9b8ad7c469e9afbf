#include "ca_trace.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>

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
        trace_.ambiguous = 0;
    }

    // An entry that holds no residue (a numbering-gap placeholder).
    void addPlaceholder() {
        trace_.xyz.insert(trace_.xyz.end(), 3, 0.0);
        trace_.present.push_back(0);
        trace_.keys.push_back(ResidueKey());
        trace_.names.push_back(0);
        trace_.complete = false;
        identifiers_.push_back(-1);
    }

    // A residue; `ca` is its CA (x, y, z) or nullptr, `name` its
    // residueNameCode, `placeInRun` its place among residues in a row under
    // its number and code (the chain rule's).
    void addResidue(char id, int number, char insertion, int placeInRun, const double* ca, std::uint32_t name) {
        if (ca) {
            trace_.xyz.insert(trace_.xyz.end(), ca, ca + 3);
        } else {
            trace_.xyz.insert(trace_.xyz.end(), 3, 0.0);
            trace_.complete = false;
        }
        trace_.present.push_back(ca ? 1 : 0);
        trace_.names.push_back(name);
        ResidueKey key;
        key.number = number;
        key.insertion = insertion;
        key.placeInRun = placeInRun;
        trace_.keys.push_back(key);
        identifiers_.push_back(static_cast<unsigned char>(id));
    }

    void finish() {
        std::vector<std::vector<int>> byIdentifier(256);
        for (std::size_t p = 0; p < identifiers_.size(); ++p)
            if (identifiers_[p] >= 0) byIdentifier[static_cast<std::size_t>(identifiers_[p])].push_back(static_cast<int>(p));
        for (std::size_t id = 0; id < byIdentifier.size(); ++id)
            if (!byIdentifier[id].empty()) cutChains(static_cast<char>(id), byIdentifier[id]);
        listChains();
        const std::vector<ResidueKey>& keys = trace_.keys;
        for (std::size_t position = 0; position < trace_.present.size(); ++position)
            if (trace_.present[position]) trace_.byKey.push_back(static_cast<int>(position));
        std::sort(trace_.byKey.begin(), trace_.byKey.end(), [&keys](int p, int q) {
            const ResidueKey& x = keys[static_cast<std::size_t>(p)];
            const ResidueKey& y = keys[static_cast<std::size_t>(q)];
            return x < y || (!(y < x) && p < q);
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
    // A residue, or a run of residues in a row under one key, among the
    // residues of one identifier: positions [first, last] of that list.
    struct Slot {
        std::size_t first, last;
        long long key;  // number and code, in key order
        bool ambiguous = false;
    };
    struct Segment {
        char id;
        int firstPosition;
    };

    long long keyOf(int position) const {
        const ResidueKey& key = trace_.keys[static_cast<std::size_t>(position)];
        return static_cast<long long>(key.number) * 256 + static_cast<unsigned char>(key.insertion);
    }

    // The residues of identifier `id` (`positions`, in file order) as slots.
    std::vector<Slot> slotsOf(const std::vector<int>& positions) const {
        std::vector<Slot> slots;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            const long long key = keyOf(positions[k]);
            const bool continues = !slots.empty() && slots.back().key == key &&
                                   trace_.keys[static_cast<std::size_t>(positions[k])].placeInRun > 0;
            if (continues)
                slots.back().last = k;
            else
                slots.push_back(Slot{k, k, key});
        }
        return slots;
    }

    // Whether slot i, whose key slot `earlier` of the same chain holds,
    // comes back once, alone: the slots around it hold keys that occur once
    // (the one before it is not that key's first place either).
    static bool comesBackAlone(const std::vector<Slot>& slots, std::size_t i, std::size_t earlier,
                               const std::unordered_map<long long, std::size_t>& inChain) {
        if (slots[earlier].ambiguous || i == 0 || i - 1 == earlier || i + 1 >= slots.size() ||
            slots[i - 1].ambiguous)
            return false;
        const long long after = slots[i + 1].key;
        return after != slots[i].key && inChain.count(after) == 0;
    }

    // Cuts the residues of one identifier into chains and marks the
    // ambiguous ones.
    void cutChains(char id, const std::vector<int>& positions) {
        std::vector<Slot> slots = slotsOf(positions);
        std::vector<std::size_t> chainOf(slots.size());
        std::unordered_map<long long, std::size_t> inChain;  // key -> slot, of the open chain
        std::size_t chain = segments_.size(), start = 0;
        segments_.push_back(Segment{id, positions.front()});
        for (std::size_t i = 0; i < slots.size(); ++i) {
            chainOf[i] = chain;
            const auto found = inChain.emplace(slots[i].key, i);
            if (found.second) continue;
            const std::size_t earlier = found.first->second;
            if (comesBackAlone(slots, i, earlier, inChain)) {
                slots[i].ambiguous = slots[earlier].ambiguous = true;
                continue;
            }
            // A new chain, from where the numbering fell before this slot
            // (after the key's first place, which stays in the chain before).
            std::size_t from = i;
            for (std::size_t j = i; j > std::max(start, earlier); --j)
                if (slots[j].key < slots[j - 1].key) {
                    from = j;
                    break;
                }
            chain = segments_.size();
            segments_.push_back(Segment{id, positions[slots[from].first]});
            start = from;
            inChain.clear();
            for (std::size_t j = from; j <= i; ++j) {
                chainOf[j] = chain;
                inChain[slots[j].key] = j;
            }
        }
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& slot = slots[i];
            // Each residue of a run learns the run's length from its last one.
            const int length = trace_.keys[static_cast<std::size_t>(positions[slot.last])].placeInRun + 1;
            for (std::size_t k = slot.first; k <= slot.last; ++k) {
                ResidueKey& key = trace_.keys[static_cast<std::size_t>(positions[k])];
                key.runLength = slot.last > slot.first ? length : 1;
                key.ambiguous = slot.ambiguous;
                key.chain = static_cast<int>(chainOf[i]);  // the segment for now; listChains makes it the chain's
                trace_.ambiguous += slot.ambiguous;
            }
        }
    }

    // Lists the segments that hold a CA as the trace's chains, in file
    // order; the others' residues get chain -1 and pair with nothing.
    void listChains() {
        std::vector<std::size_t> order(segments_.size());
        for (std::size_t s = 0; s < order.size(); ++s) order[s] = s;
        std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            return segments_[a].firstPosition < segments_[b].firstPosition;
        });
        std::vector<int> chainOf(segments_.size(), -1);
        std::vector<TraceChain> chains(segments_.size());
        std::vector<bool> hasCA(segments_.size(), false), seen(segments_.size(), false);
        for (std::size_t p = 0; p < trace_.keys.size(); ++p) {
            const ResidueKey& key = trace_.keys[p];
            if (identifiers_[p] < 0) continue;
            const std::size_t s = static_cast<std::size_t>(key.chain);
            TraceChain& chain = chains[s];
            chain.lowestNumber = seen[s] ? std::min(chain.lowestNumber, key.number) : key.number;
            chain.highestNumber = seen[s] ? std::max(chain.highestNumber, key.number) : key.number;
            seen[s] = true;
            hasCA[s] = hasCA[s] || trace_.present[p];
        }
        int occurrences[256] = {0};
        for (std::size_t s : order) {
            if (!hasCA[s]) continue;
            chainOf[s] = static_cast<int>(trace_.chains.size());
            TraceChain chain = chains[s];
            chain.id = segments_[s].id;
            chain.occurrence = occurrences[static_cast<unsigned char>(chain.id)]++;
            trace_.chains.push_back(chain);
        }
        for (std::size_t p = 0; p < trace_.keys.size(); ++p)
            if (identifiers_[p] >= 0)
                trace_.keys[p].chain = chainOf[static_cast<std::size_t>(trace_.keys[p].chain)];
    }

    CATrace& trace_;
    std::vector<int> identifiers_;  // per position: its chain identifier (unsigned), -1 for a placeholder
    std::vector<Segment> segments_;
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
        builder.addResidue(' ', residue.number, residue.insertion, residue.placeInRun, ca ? point : nullptr,
                           residueNameCode(residue.name));
    }
    builder.finish();
}

namespace {

// What a file's records gave: the first C-alpha of each residue (by the
// chain rule's index), and the counts a reason for an empty trace needs.
struct TraceRecords {
    std::vector<ResidueCA> cas;
    long lines = 0, records = 0;
    long endLine = 0;  // of the record that ended the first model (0: none)
};

void readRecords(std::istream& in, ChainRecords& chain, TraceRecords& read) {
    FirstModelFilter model;
    std::string line;
    while (getTextLine(in, line)) {
        ++read.lines;
        const FirstModelFilter::Verdict verdict = model.next(line);
        if (verdict == FirstModelFilter::Stop) {
            read.endLine = read.lines;
            break;
        }
        if (verdict != FirstModelFilter::Inside) continue;
        const int index = chain.next(line);
        if (index < 0) continue;
        ++read.records;
        if (static_cast<std::size_t>(index) == read.cas.size()) read.cas.emplace_back();
        ResidueCA& ca = read.cas[static_cast<std::size_t>(index)];
        if (ca.seen || !chain.lastIsCAlpha()) continue;
        ca.seen = true;
        ca.line = read.lines;
        ca.xyz[0] = coordinateField(line, 31);
        ca.xyz[1] = coordinateField(line, 39);
        ca.xyz[2] = coordinateField(line, 47);
    }
}

// Why a trace holds no CA, `chainCAs` of the residues of the chain having one.
std::string whyNoCA(const TraceRecords& read, long chainCAs) {
    if (read.lines == 0) return "the file is empty";
    if (read.records == 0 && read.endLine > 0)
        return "no ATOM or HETATM record before the END record at line " + std::to_string(read.endLine);
    if (read.records == 0) return "no ATOM or HETATM record";
    if (chainCAs > 0) return "no CA has a usable coordinate";
    if (std::any_of(read.cas.begin(), read.cas.end(), [](const ResidueCA& ca) { return ca.seen; }))
        return "no residue with a C-alpha atom belongs to a protein chain (residues of HETATM records only count "
               "inside a chain of ATOM records)";
    return "no residue holds a C-alpha atom (named CA)";
}

}  // namespace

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
    ChainRecords chain;
    TraceRecords read;
    readRecords(in, chain, read);
    chain.finish();
    if (warn) chain.warnReading(name);
    long chainCAs = 0;
    for (std::size_t k = 0; k < read.cas.size(); ++k) {
        if (!chain.inChain(static_cast<int>(k))) continue;
        const ChainRecords::Residue& residue = chain.residue(static_cast<int>(k));
        const ResidueCA& ca = read.cas[k];
        chainCAs += ca.seen;
        const bool usable = ca.seen && isUsablePosition(ca.xyz[0], ca.xyz[1], ca.xyz[2]);
        if (ca.seen && !usable && warn)
            warnUnusableAtom(name, ca.line, "CA",
                             residueLabel(residue.name, std::to_string(residue.number), residue.insertion,
                                          residue.chain),
                             ca.xyz[0], ca.xyz[1], ca.xyz[2]);
        builder.addResidue(residue.chain, residue.number, residue.insertion, residue.placeInRun,
                           usable ? ca.xyz : nullptr, residueNameCode(residue.name));
    }
    builder.finish();
    if (!trace.byKey.empty()) return true;
    setReason(whyEmpty, whyNoCA(read, chainCAs));
    return false;
}
