// Filling the RIVO model: configuration, target file, model header,
// feature file, residue-pair tables and the scored range.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "rivo_fixtures.h"
#include "rivo_model.h"
#include "rivo_tables.h"
#include "sequence.h"
#include "test_support.h"

using namespace rivo_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// What one configuration read leaves behind: the model type, the forbidden value and everything
// written to the error stream while reading.
struct ConfigRead {
    int modelType;
    double forbidden;
    std::string err;
};

// Reads `text` into a fresh model of the given profile, as if it came from a file named
// "rivo.cfg", which is the name the warnings quote; error output is captured only for this call.
ConfigRead readConfig(const std::string& text, const RivoProfile& profile = RivoProfile::strucscore()) {
    RIVO model(profile);
    std::istringstream in(text);
    CapturedStreams cap;
    model.readConfig(in, "rivo.cfg");
    return {model.model_type, model.forbidden_value, cap.err()};
}

TEST(RivoLoading, ConfigurationLines) {
    // None of the cases sets the forbidden value or the last-bin share, so each summary shows the
    // defaults of 2 and 0.3.
    const std::string summary2 = "RIVO config: model_typ=2; Forbidden_Value=2; _RIVO_LAST_BIN_OTHERS=0.3\n";
    const std::string summary3 = "RIVO config: model_typ=3; Forbidden_Value=2; _RIVO_LAST_BIN_OTHERS=0.3\n";
    const std::string summary0 = "RIVO config: model_typ=0; Forbidden_Value=2; _RIVO_LAST_BIN_OTHERS=0.3\n";
    struct Case {
        std::string text;
        int modelType;
        std::string err;
    };
    // Taken together, the cases show how a line is read. Spaces around the key and value are
    // trimmed, and the line is echoed as KEY=VALUE. Value words are case sensitive. Comment lines,
    // blank lines and a key with an empty value echo nothing. A second '=' ends the value. A bad
    // value keeps the type set earlier, and the warning names either that type or "untyped".
    const Case cases[] = {
        {"  MODEL_TYPE  =  FREE_MODELING  \n", 2, "MODEL_TYPE=FREE_MODELING\n" + summary2},
        {"MODEL_TYPE = free_modeling\n", 0,
         "MODEL_TYPE=free_modeling\nWARNING: rivo.cfg: line 1: MODEL_TYPE 'free_modeling' is not one of "
         "TEMPLATED_BASED, FREE_MODELING, ALIGNMENT; the model stays untyped\n" + summary0},
        {"# MODEL_TYPE = FREE_MODELING\n\n   \nForbidden Value =\n", 0, summary0},
        {"MODEL_TYPE = FREE_MODELING = ALIGNMENT\n", 2, "MODEL_TYPE=FREE_MODELING\n" + summary2},
        // A DOS line end reads like a Unix one.
        {"MODEL_TYPE = ALIGNMENT\r\n", 3, "MODEL_TYPE=ALIGNMENT\n" + summary3},
        {"Unknown key = 7\nMODEL_TYPE=FREE_MODELING\nMODEL_TYPE = nonsense\n", 2,
         "Unknown key=7\nMODEL_TYPE=FREE_MODELING\nMODEL_TYPE=nonsense\nWARNING: rivo.cfg: line 3: MODEL_TYPE "
         "'nonsense' is not one of TEMPLATED_BASED, FREE_MODELING, ALIGNMENT; the model type stays 2\n" + summary2},
    };
    for (const Case& c : cases) {
        ConfigRead r = readConfig(c.text);
        EXPECT_EQ(r.modelType, c.modelType) << c.text;
        EXPECT_EQ(r.err, c.err) << c.text;
    }
    // "Forbidden Value" is a key with an inner space, and the stripped "\r" lets 3.5 parse as a
    // number.
    EXPECT_EQ(readConfig("Forbidden Value = 3.5\r\n").forbidden, 3.5);
}

// Each profile accepts its own spelling for type 1. The other profile's spelling is just an
// unknown word, so the type stays 0.
TEST(RivoLoading, TemplateBasedWordDependsOnTheProgram) {
    EXPECT_EQ(readConfig("MODEL_TYPE = TEMPLATED_BASED\n").modelType, 1);
    EXPECT_EQ(readConfig("MODEL_TYPE = TEMPLATE_BASED\n").modelType, 0);
    EXPECT_EQ(readConfig("MODEL_TYPE = TEMPLATED_BASED\n", RivoProfile::rivoscore()).modelType, 0);
    EXPECT_EQ(readConfig("MODEL_TYPE = TEMPLATE_BASED\n", RivoProfile::rivoscore()).modelType, 1);
}

TEST(RivoLoading, AllConfigurationKeys) {
    RIVO model;
    // "_RIVO_LAST_BIN_" and "_RIVO_LAST_BIN_OTHERS" land in different fields, so keys match whole
    // and not by prefix. The config_param value is kept as raw text, inner space included.
    std::istringstream in(
        "Parameter file = ./config/m.dat\nCONDITIONAL_BACKBONE_WEIGHT = 0.25\nForbidden Value = 1.5\n"
        "config_param = 1 0.5\n_RIVO_LAST_BIN_OTHERS = 0.4\n_RIVO_LAST_BIN_ = 1.1\nMODEL_TYPE = ALIGNMENT\n");
    CapturedStreams cap;
    model.readConfig(in, "rivo.cfg");
    EXPECT_EQ(model.model_path, "./config/m.dat");
    EXPECT_EQ(model.conditional_backbone_weight, 0.25);
    EXPECT_EQ(model.forbidden_value, 1.5);
    EXPECT_EQ(model.config_param, "1 0.5");
    EXPECT_EQ(model.last_bin_others, 0.4);
    EXPECT_EQ(model.last_bin, 1.1);
    EXPECT_EQ(model.model_type, kAlignment);
}

TEST(RivoLoading, ModelHeaderSizesReplaceItsWeightCount) {
    // G = 10, H = 20, Y = 12, D = 300 (w = 1, F = 148): 10 (20 + 12) + 20 * 300.
    ModelSizes s;
    s.gates = 10;
    s.gates2 = 20;
    s.window = 1;
    s.perPosition = 148;
    ASSERT_EQ(s.features(), 300);
    RIVO model;
    // The final 5 is written into the header as its num_params. The model discards it: the echo
    // still shows 5, but the count is rebuilt from the sizes as 10 * (20 + 12) + 20 * 300 = 6320.
    std::istringstream in(modelFile(s, std::vector<double>(6320, 0.5), 5));
    CapturedStreams cap;
    model.readModel(in, "m.dat");
    EXPECT_EQ(model.num_params, 6320);
    EXPECT_EQ(model.weights.size(), 6320u);
    // gate_link_start = G * Y = 10 * 12 = 120, and ifs = G * (H + Y) = 10 * 32 = 320, which is
    // where the second-layer input weights begin.
    EXPECT_EQ(model.gate_link_start, 120);
    EXPECT_EQ(model.ifs, 320);
    EXPECT_EQ(cap.err(),
              "num_params:::::5\nnum_gates:::::10\nnum_gates2:::::20\nwindow_size:::::1\ndim_features:::::300\n"
              "num_labels:::::12\ndim_one_pos:::::148\ntrained:::::1\nnum_params = 6320\n");
}

// Sets only the sizes that feature reading needs, for a window of 3. dim_features is 2 * (3 / 2) +
// 2 * 3 * F + 4, so F = 5 gives 36.
RIVO& withSizes(RIVO& model, int perPosition) {
    model.dim_one_pos = perPosition;
    model.window_size = 3;
    model.dim_features = 2 + 6 * perPosition + 4;
    model.num_labels = 12;
    return model;
}

TEST(RivoLoading, FeatureFileNameNeffAndValuesCountedAcrossLines) {
    RIVO model;
    withSizes(model, 5);
    // Three positions of four values; position 1's values run over two
    // lines and position 2 shares a line with it: only the count matters.
    std::istringstream in("3 0 T0123#\n0.1 0.2 0.7 2.0\n0.3 0.3\n0.4 4.0 0.5 0.25 0.25 0.0\n");
    CapturedStreams cap;
    model.readFeatures(in, "f.pretag");
    const SEQUENCE& seq = *model.sequence;
    EXPECT_EQ(seq.seq_length, 3);
    // The name keeps the space that separated it from the header numbers.
    EXPECT_EQ(seq.seq_name, " T0123#");
    EXPECT_EQ(seq.features[1][3], 4.0);
    EXPECT_EQ(seq.features[2][0], 0.5);
    EXPECT_EQ(seq.features[2][4], 1.0);  // the bias
    // neff is the mean of each position's fourth value plus one: (2.0 + 4.0 + 0.0) / 3 + 1 = 3.
    EXPECT_DOUBLE_EQ(model.neff, (2.0 + 4.0 + 0.0) / 3 + 1.0);
    EXPECT_NE(cap.err().find(" *** f.pretag:3,  T0123#\n"), std::string::npos) << cap.err();
    EXPECT_NE(cap.err().find("Data: num_data=3; num_gates=0; num_gates2=0\n"), std::string::npos);
}

TEST(RivoLoading, RivoscoreDataLinesOmitTheLengthAndNnz) {
    RIVO model(RivoProfile::rivoscore());
    withSizes(model, 5);
    std::istringstream in("1 0 x#\n0 0 1 0\n");
    CapturedStreams cap;
    model.readFeatures(in, "f");
    // Unlike the strucscore summary, the rivoscore summary has no num_data and no nnz_param.
    // dim_features = 2 + 6 * 5 + 4 = 36.
    EXPECT_NE(cap.err().find("Data: num_gates=0; num_gates2=0\n num_params=0; num_labels=12; dim_features=36\n"),
              std::string::npos)
        << cap.err();
}

TEST(RivoLoading, Table14StoresBothOrdersWithSumAndScaledLastValue) {
    Table14 table;
    std::istringstream in("CYS ALA 1 2 3 4 5 6 7 8 9 10 11 12 13 250\nXYZ TRP 9 9 9 9 9 9 9 9 9 9 9 9 9 9\n"
                          "GLY GLY 1 2\n");
    CapturedStreams cap;
    readTable14(in, "config/table14", table);
    // A row for CYS ALA fills both (1, 0) and (0, 1). Slot 14 holds the last number divided by
    // 100: 250 / 100 = 2.5. Slot 13 holds 15 rather than the 13th number.
    for (auto ab : {std::make_pair(1, 0), std::make_pair(0, 1)}) {
        EXPECT_EQ(table.at(ab.first, ab.second, 0), 1.0);
        EXPECT_EQ(table.at(ab.first, ab.second, 12), 13.0);
        EXPECT_EQ(table.at(ab.first, ab.second, 13), 15.0);
        EXPECT_EQ(table.at(ab.first, ab.second, 14), 2.5);
    }
    // "XYZ" is an unknown name and falls back to index 0 without a warning, so the row lands at
    // (0, 18) beside TRP.
    EXPECT_EQ(table.at(0, 18, 0), 9.0);  // an unknown name reads as ALA
    EXPECT_EQ(table.at(5, 5, 0), 0.0);   // the short line is skipped
    EXPECT_EQ(cap.err(), "WARNING: config/table14: line 3: expected two residue names and 14 numbers; line skipped\n");
}

TEST(RivoLoading, CondAllAtomLinesFillBothOrdersDividedBy100) {
    // A line holds four indexes and then 312 numbers. Here value v = 26 * a + b is stored at inner
    // cell (a, b) as v / 100.
    std::string line = "2 1 5 3";
    for (int v = 0; v < 312; ++v) line += " " + std::to_string(v);
    std::string outside = "20 0 0 0";
    for (int v = 0; v < 312; ++v) outside += " 7";
    CondAllAtomTable table;
    // An empty table answers 0 rather than failing.
    EXPECT_EQ(table.at(2, 1, 5, 3, 0, 0), 0.0);
    std::istringstream in(line + "\n" + outside + "\n1 1 1 1 5\n");
    CapturedStreams cap;
    readCondAllAtom(in, "config/cond_all_atomCa1", table);
    EXPECT_EQ(table.at(2, 1, 5, 3, 0, 1), 0.01);
    // Cell (11, 25) takes value 26 * 11 + 25 = 311, which is stored as 3.11.
    EXPECT_EQ(table.at(2, 1, 5, 3, 11, 25), 3.11);  // value 26 * 11 + 25
    // In the swapped order the two index pairs trade places and the inner cell stays put: (26 * 4
    // + 7) / 100 = 1.11.
    EXPECT_EQ(table.at(5, 3, 2, 1, 4, 7), (26 * 4 + 7) / 100.0);
    // Cells that no line fills read as 0. Out-of-range and short lines are skipped with a warning
    // that gives their line number.
    EXPECT_EQ(table.at(0, 0, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(cap.err(),
              "WARNING: config/cond_all_atomCa1: line 2: index out of range (residue types 0 to 19, atom kinds 0 to 4: "
              "20 0 0 0); line skipped\n"
              "WARNING: config/cond_all_atomCa1: line 3: expected four indexes and 312 numbers; line skipped\n");
}

TEST(RivoLoading, ResetKeepsOrReplacesRangeAndMask) {
    RIVO model;
    withSizes(model, 5);
    model.residue_mask.assign(100, 1);
    model.range_end = 100;
    model.sequence.reset(new SEQUENCE(100, &model, " x#"));
    model.sequence->confusion_counts[3][4] = 9;
    model.energy_pair_count = 5;
    // A negative start leaves the range and mask unchanged, even though an end and a mask are
    // passed. The per-run counts are still cleared.
    model.reset(-1, 10, std::vector<int>{0, 0});
    EXPECT_EQ(model.range_end, 100);
    EXPECT_EQ(model.residue_mask[0], 1);
    EXPECT_EQ(model.sequence->confusion_counts[3][4], 0);
    EXPECT_EQ(model.energy_pair_count, 0);

    // A given mask is copied over the front of the existing one, and every later entry becomes 0.
    // The size stays 100.
    model.reset(1, 50, std::vector<int>{1, 0, 1});
    EXPECT_EQ(model.range_start, 1);
    EXPECT_EQ(model.range_end, 50);
    ASSERT_EQ(model.residue_mask.size(), 100u);
    EXPECT_EQ(model.residue_mask[0], 1);
    EXPECT_EQ(model.residue_mask[1], 0);
    EXPECT_EQ(model.residue_mask[2], 1);
    for (int p = 3; p < 100; ++p) EXPECT_EQ(model.residue_mask[p], 0) << p;
}

// A loaded model in a temporary directory with its tables.
class InitializeTest : public ::testing::Test {
protected:
    // Writes a nine-position feature file and one-line tables. The all-atom line's 50s read back
    // as 0.5 once divided by 100. The target file has a comment line, and a line after the
    // sequence that is not echoed.
    void write(const std::string& extraConfig) {
        ModelSizes s;
        dir.write("config/rivo.cfg", config("./config/model.dat", extraConfig));
        dir.write("config/model.dat", modelFile(s, randomWeights(s, 1)));
        dir.write("f.pretag", featureFile(9, s.perPosition, randomFeatures(2)));
        dir.write("config/table14", "ALA TRP 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n");
        std::string line = "0 0 1 2";
        for (int v = 0; v < 312; ++v) line += " 50";
        dir.write("config/cond_all_atomCa1", line + "\n");
        dir.write("t.tgt", "# target\nName = T1\nSEQRES sequence = ACDZ\nAfter = 1\n");
    }
    // Runs Initialize from inside the temporary directory so that the "./config/..." paths
    // resolve, and returns only what it wrote to the error stream. An empty target means no target
    // file is read.
    std::string initialize(RIVO& model, const std::string& target = "") {
        WorkingDirectory cwd(dir.path());
        CapturedStreams cap;
        model.Initialize("./config/rivo.cfg", "f.pretag", target);
        return cap.err();
    }
    TempDir dir;
};

TEST_F(InitializeTest, StrucscoreReadsTargetParamsAndBothTables) {
    write("config_param = 1 0.5\n");
    RIVO model;
    const std::string err = initialize(model, "t.tgt");
    // Letters map to their offset from 'A', so A, C, D and Z give 0, 2, 3 and 25.
    EXPECT_EQ(model.target_sequence, (std::vector<int>{0, 2, 3, 25}));
    EXPECT_NE(err.find("Name=T1\nSEQRES sequence=ACDZ\n"), std::string::npos);
    EXPECT_EQ(err.find("After=1"), std::string::npos);
    EXPECT_EQ(model.param_mode, 1);
    EXPECT_EQ(model.param_weights[4], 0.5);
    EXPECT_EQ(model.param_weights[5], 1.0);
    EXPECT_EQ(model.aux_cutoff, 1.2);
    // The two given config_param values are echoed first, then the full list with the remaining
    // entries filled in.
    EXPECT_NE(err.find("Params: 1 0.5\nParams: 1 0.5 1 1 1 1.2\n"), std::string::npos) << err;
    EXPECT_EQ(model.sequence->param_mode, 1);
    EXPECT_EQ(model.table14.at(0, 18, 13), 15.0);
    EXPECT_EQ(model.cond_all_atom.at(0, 0, 1, 2, 3, 4), 0.5);
    // With no range configured, the range is 1 to the feature length (9) and every residue is
    // unmasked.
    EXPECT_EQ(model.range_start, 1);
    EXPECT_EQ(model.range_end, 9);
    EXPECT_EQ(model.residue_mask, std::vector<int>(9, 1));
    EXPECT_EQ(model.band_ref[0](0, 5), std::log(0.31484));
    // Here nnz_param equals num_params.
    EXPECT_NE(err.find(" num_params=138; nnz_param=138; num_labels=12; dim_features=36\n"), std::string::npos) << err;
}

TEST_F(InitializeTest, RivoscoreSkipsTargetParamsAndTable14) {
    write("config_param = 1 0.5\n");
    RIVO model(RivoProfile::rivoscore());
    const std::string err = initialize(model, "t.tgt");
    // The rivoscore profile ignores the target file and config_param and does not read table14.
    // The all-atom table is still read.
    EXPECT_TRUE(model.target_sequence.empty());
    EXPECT_EQ(model.param_mode, 0);
    EXPECT_EQ(err.find("Params:"), std::string::npos);
    EXPECT_EQ(model.table14.at(0, 18, 13), 0.0);
    EXPECT_EQ(model.cond_all_atom.at(0, 0, 1, 2, 3, 4), 0.5);
    EXPECT_NE(err.find(" num_params=138; num_labels=12; dim_features=36\n"), std::string::npos) << err;
    // Strict matrices: the reference table stops at an index outside it.
    EXPECT_THROW(model.band_ref[0](25, 0), ScoreMatrixError);
}

// Removing both tables shows that missing files cause no failure: every lookup reads as 0. Without
// config_param, param_mode stays 0.
TEST_F(InitializeTest, MissingTablesReadAsZero) {
    write("");
    ::unlink(dir.file("config/table14").c_str());
    ::unlink(dir.file("config/cond_all_atomCa1").c_str());
    RIVO model;
    initialize(model);
    EXPECT_TRUE(model.cond_all_atom.empty());
    EXPECT_EQ(model.cond_all_atom.at(0, 0, 1, 2, 3, 4), 0.0);
    EXPECT_EQ(model.table14.at(0, 18, 13), 0.0);
    EXPECT_EQ(model.param_mode, 0);
}

}  // namespace
