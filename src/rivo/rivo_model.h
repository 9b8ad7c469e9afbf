// RIVO: the model of the RIVO potential.  It holds the configuration, the
// weights of the two-layer QVX model, the residue-pair tables and the
// built-in reference tables, and owns the protein's inference object
// (SEQUENCE, sequence.h).
//
// Files (paths relative to the working directory):
//  - the configuration ("./config/rivo.cfg"): key = value lines;
//  - the model file it names with "Parameter file": eight header lines
//    ("key: integer") then the weights;
//  - the protein's feature file: "L K name#" then L rows of dim_one_pos - 1
//    values (line ends carry no meaning);
//  - "config/table14" and "config/cond_all_atomCa1" (rivo_tables.h);
//  - with strucscore's profile, an optional target file whose header up to
//    "SEQRES sequence" is read.
// A configuration, model or feature file that is missing or that the model
// cannot use throws RivoInputError naming the file; the two tables may be
// missing (they then read 0).
#pragma once

#include <cmath>
#include <ios>
#include <istream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "rivo_input.h"
#include "rivo_profile.h"
#include "rivo_tables.h"
#include "pair_store.h"
#include "score_matrix.h"

class SEQUENCE;
struct ATOM;

// Model types of "MODEL_TYPE".
enum RivoModelType { kModelTypeUnset = 0, kTemplateBased = 1, kFreeModeling = 2, kAlignment = 3 };

// The number of distance labels the pair energies and tables are built for.
constexpr int kRivoLabels = 12;

class RIVO {
public:
    explicit RIVO(const RivoProfile& profile = RivoProfile::strucscore());
    ~RIVO();
    RIVO(const RIVO&) = delete;
    RIVO& operator=(const RIVO&) = delete;

    // Reference tables, configuration, target file (strucscore's profile
    // only), model file, feature file, range, table14 (strucscore's profile
    // only) and cond_all_atom, with the progress lines on standard error.
    void Initialize(const std::string& configFile, const std::string& featureFile,
                    const std::string& targetFile = std::string());

    int ReadConfigFile(const std::string& path);  // returns 0; throws when it cannot be opened
    int ReadTgtFile(const std::string& path);     // returns 0; an empty path reads nothing
    void LoadData(const std::string& path);       // feature file; creates `sequence`
    void ReadModelFile(const std::string& path);

    // The readers proper, on a stream; `source` names it in messages.
    void readConfig(std::istream& in, const std::string& source);
    void readTarget(std::istream& in);
    void readModel(std::istream& in, const std::string& source);
    void readFeatures(std::istream& in, const std::string& source);

    // Before a prediction or an evaluation: clears the statistics, and when
    // start and end are both non-negative sets the range to start .. end and
    // copies the mask (positions past its end are disabled).
    void reset(int start, int end, const std::vector<int>& mask);

    const RivoProfile& profile() const { return *profile_; }

    // Pair energies against the prediction (pair_energy.cpp).  i and j are
    // sequence positions (counted from 0), d the distance in A, rg the
    // decoy's radius of gyration, typeI/typeJ residue types 0..19.
    //
    // The energy of residues i and j at CA-CA distance d: -ln P(label of d)
    // plus the reference term, capped at forbidden_value, then the
    // composition rules.  Fills the pair's backbone cache on the way.
    double CalculatePairEnergyS12(int i, int j, double d, double rg, int subFunction, int typeI, int typeJ);
    // What the pair energy does for the backbone atoms of a pair whose
    // CA-CA distance it cannot score (a CA missing in a "plain" or "simple"
    // decoy): fills the pair's backbone cache where the pair energy would
    // have, so that the pair's backbone-atom pairs are scored against the
    // model's marginals for its residue types, not against an empty cell
    // (the reference term alone, whatever the types).
    void backboneWithoutDistance(int i, int j, int subFunction, int typeI, int typeJ);
    // The energy of backbone atom kind kindA of residue i and kindB of
    // residue j at distance d against the pair's backbone cache.
    double CalculateConditionalPairEnergyS12(int i, int j, double d, double rg, int subFunction, int typeI,
                                             int typeJ, int kindA, int kindB);
    // The conditional energy in two steps: what depends on the residue
    // pair alone (whether it is scored at all, its backbone cache), once
    // per pair, then each atom pair's energy.  The conditional sum of a
    // decoy makes up to 25 atom pairs per residue pair.
    struct ConditionalPair {
        int i = 0, j = 0, separation = 0;
        bool scored = false;  // false: every atom pair gives 0, uncounted
        double cutoff = 0.0;
        BackboneCell backbone;
        const char* ignoredBins = nullptr;  // per bin, dropped by the composition rule
        // The pair's last-bin values for its residue types, the six kind
        // pairs of the conditional sum, looked up at its first atom pair in
        // that bin (a pair all of whose atoms lie nearer needs none);
        // nullptr: read them through the cache.
        mutable const double* farBackbone = nullptr;
        mutable bool farLooked = false;
    };
    ConditionalPair conditionalPair(int i, int j);
    double conditionalAtomEnergy(const ConditionalPair& pair, double d, double rg, int subFunction, int kindA,
                                 int kindB);
    // The conditional sum's atom pairs of one residue pair: every atom of
    // `atomsA` against every atom of `atomsB`, in that order, for the kind
    // pairs of the sum (an O against a CA, CB or O; a CA, CB or N against an
    // O), each energy added to `sum` as it comes.
    void addConditionalAtomPairs(const ConditionalPair& pair, const ATOM* const* atomsA, int countA,
                                 const ATOM* const* atomsB, int countB, double rg, int subFunction, double& sum);
    // Whether atom kinds (a, b) are a pair of the conditional sum (kinds:
    // 0 CA, 1 CB, 2 O, 3 N).
    static bool conditionalKinds(int kindA, int kindB) {
        if (kindA == 2) return kindB == 0 || kindB == 1 || kindB == 2;
        return (kindA == 0 || kindA == 1 || kindA == 3) && kindB == 2;
    }
    // ln of the density of the distance d between two random points of a
    // sphere whose radius of gyration is the protein's expected one (flag
    // 0, cached per 0.05 A) or rg (flag non-zero); beyond the cutoff, ln of
    // the probability of a distance above it.  Where that is undefined (a
    // non-positive or infinite argument: a decoy of tiny radius, or one
    // whose CA atoms are all missing) the result is +infinity, which the
    // pair energies cap at forbidden_value, with one warning per decoy.
    double logReferenceState(double d, double rg, double cutoff, int flag);
    // The summed pair energies by observed label on standard error, then
    // clears the per-decoy statistics (rg is not used).
    void printConfusionMatrix(double rg);
    // True when the prediction holds the pair (i, j) of sequence positions.
    bool pairPredicted(int i, int j) const;
    // Distance label of a CA-CA distance: 0 for 2 < d < 5, trunc(d) - 4 for
    // 5 <= d < 15, the last label otherwise.
    static int distanceLabel(double d, int labelCount) {
        // In doubles: a NaN or a huge distance must not reach an int conversion.
        const double e = std::trunc(d - 3), f = std::trunc(d - 4);
        if (f >= 1 && e <= 11) return static_cast<int>(f);
        if (e >= 0 && e <= 11) return 0;
        return labelCount - 1;
    }

    // Bytes the per-protein tables of an L-residue protein take with this
    // model's sizes before any pair is listed (each listed pair adds its
    // list entries and, the first time, a record of the pair store).
    double tableBytesFor(long long length) const;
    // The memory this process can have: the machine's, or the address-space
    // limit where one is set (ulimit -v).
    static double availableBytes();
    // The error that a failed allocation of the protein's tables becomes:
    // the feature file named, as for any input the model cannot use.
    static RivoInputError outOfMemory(const std::string& source, int length);

    // Filling a backbone cache sets standard error to fixed notation with
    // 4 decimals (strucscore's build).  So that a decoy's lines do not
    // depend on the decoys before it, each evaluation starts from the
    // format that stood before the run's first fill.
    void saveErrorFormat();
    void restoreErrorFormat();

    int num_labels = 0;
    int num_gates = 0;
    int num_gates2 = 0;
    int dim_one_pos = 0;
    int dim_features = 0;
    int window_size = 0;
    int num_params = 0;
    int energy_pair_count = 0;
    int decoded_pair_count = 0;
    double decoded_error_sum = 0.0;
    int range_start = 1;
    int range_end = 0;
    std::vector<int> residue_mask;
    int param_mode = 0;
    Table14 table14;
    CondAllAtomTable cond_all_atom;
    double param_weights[30];
    double aux_weight = 1.0;
    double aux_cutoff = 1.2;
    double neff = 0.0;
    std::vector<int> target_sequence;
    std::unique_ptr<SEQUENCE> sequence;
    int nnz_param = 0;
    int gateStart = 0;
    int gate_link_start = 0;
    int ifs = 0;
    std::vector<double> weights;
    std::string model_path;
    std::string feature_path;
    std::string config_param;
    int model_type = kModelTypeUnset;
    double forbidden_value = 2.0;
    double conditional_backbone_weight = 1.0;
    double last_bin = 1.2;
    double last_bin_others = 0.3;
    // Natural logarithms of the built-in reference tables (band_ref.h),
    // 25 rows x 12 columns each.
    std::vector<ScoreMatrix> band_ref;
    // Reference-state cache: two slots per 0.05 A step (slot 0 used).
    std::vector<double> ref_cache;

private:
    void fillReferenceTables();
    void applyConfigParam();
    void validateModelSizes(const std::string& source) const;
    void readOptionalTables();
    double compositionRule(int label, double energy) const;
    // The pairs the pair energy scores 0 before reading their distance.
    bool pairEnergyExcludes(int i, int j) const;
    // The backbone cache fill of a predicted pair, once per decoy.
    void fillPairBackbone(int i, int j, int subFunction, int typeI, int typeJ);
    double conditionalEnergy(const ConditionalPair& pair, double d, double rg, int subFunction, int kindA, int kindB);
    bool binIgnoredByRule(int bin) const;
    double undefinedReference(double d, double radius);

    // One warning per decoy for an undefined reference state (reset clears it).
    bool referenceWarned_ = false;
    // The conditional reference beyond 15 A of the radius it was computed
    // for (reset forgets it).
    double farReferenceRadius_ = std::numeric_limits<double>::quiet_NaN();
    double farReference_ = 0.0;
    // binIgnoredByRule per bin, for the decoding it was worked out for.
    std::vector<char> ignoredBins_;
    int ignoredBinsDecoding_ = -1;

    const RivoProfile* profile_;
    bool errorFormatSaved_ = false;
    std::ios_base::fmtflags errorFlags_{};
    std::streamsize errorPrecision_ = 6;
};
