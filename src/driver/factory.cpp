/*
 * Turns an energy number into a registered scoring term. createTerm picks the class, from a test
 * override when one is set for the number, else from a fixed switch; setScoringFunction then
 * initialises it with fixed config paths and side inputs from the driver state and appends it,
 * paired with its number, to mScoringFunctionList. registerEnergyTerms chooses which numbers the
 * run's -e setting registers. The RIVO term writes NEFF and FUNCTION during its setup, which
 * DopeBeta's setup and registerEnergyTerms then read.
 */
#include "factory.h"

#include <iostream>
#include <map>
#include <memory>

#include "bmk_scoring.h"
#include "driver_state.h"
#include "energy_names.h"
#include "esp_scoring.h"
#include "new_esp_scoring.h"
#include "pdb_reader.h"
#include "scoring_by_ddfire.h"
#include "scoring_by_dope.h"
#include "scoring_by_dope_back.h"
#include "scoring_by_dope_beta.h"
#include "scoring_by_dope_pw.h"
#include "scoring_by_dope_pw_rama.h"
#include "scoring_by_dope_x.h"
#include "scoring_by_radius.h"
#include "scoring_by_rivo.h"
#include "scoring_by_rivo_local.h"
#include "tarqe_electro.h"
#include "tarqe_pair.h"
#include "tarqe_profile.h"
#include "tarqe_short.h"
#include "tarqe_stiff_hb.h"
#include "tsp1_scoring.h"

namespace {

// A function-local static, so the table exists on first use whatever the order of static
// initialisation.
std::map<int, TermCreator>& overrides() {
    static std::map<int, TermCreator> table;
    return table;
}

// One row per energy number whose term class exists in this build.
ScoringFunction* builtInTerm(int number) {
    // 9, 10 and 11 build the same class, and setScoringFunction initialises all three alike; 14
    // and 20 never get here, since createTerm rejects them first.
    switch (number) {
        case kDope: return new ScoringByDOPE;
        case kDopeBack: return new ScoringByDOPEBack;
        case kBMK: return new ScoringByBMKHBBond;
        case kTSP: return new ScoringByTSP1;
        case kESP: return new ScoringByESP;
        case kDopeBeta: return new ScoringByDopeBeta;
        case kDopeX: return new ScoringByDopeX;
        case kESPNew: return new ScoringByNewESP;
        case kDopePW: return new ScoringByDopePW;
        case kDopePWRama: return new ScoringByDopePW_RAMA;
        case kRadius: return new ScoringByRadius;
        case kTarqeShort13:
        case kTarqeShort14:
        case kTarqeShort15: return new ScoringByTarqeShort;
        case kTarqeStiff: return new ScoringByTarqeStiff;
        case kTarqeHB: return new ScoringByTarqeHB;
        case kTarqePair: return new ScoringByTarqePair;
        case kTarqeBurial: return new ScoringByTarqeBurial;
        case kTarqeElectro: return new ScoringByTarqeElectro;
        case kTarqeProfile: return new ScoringByTarqeProfile;
        case kTarqeCOCN: return new ScoringByTarqeCOCN;
        case kDDFIRE: return new ScoringBydDFIRE;
        case kRIVO: return new ScoringByRIVO;
        case kRIVOLocal: return new ScoringByRIVOLocal;
        default:
            return nullptr;
    }
}

// Reads the native into g_backbone1 and sets the term's window from it: the start is the first
// residue number GetConformation returns, the end the residue count, and the mask holds 0 for each
// placeholder residue and 1 for any other, in read order.
void readNativeForRivo(ScoringFunction* term, const std::string& native) {
    int first = GetConformation(native, g_backbone1);
    term->startResidue = first;
    term->endResidue = static_cast<int>(g_backbone1.size());
    std::cerr << "  ****getNative for RIVO...." << first << " -- " << g_backbone1.size() << std::endl;
    term->residueMask.clear();
    for (const RESIDUE& residue : g_backbone1) term->residueMask.push_back(residue.isPlaceholder() ? 0 : 1);
}

}  // namespace

void overrideTermCreator(int number, TermCreator creator) { overrides()[number] = std::move(creator); }

void clearTermCreatorOverrides() { overrides().clear(); }

ScoringFunction* createTerm(int number) {
    // The range check and the two numbers with no term come before the override table, so an
    // override for 14, 20 or a number outside 1..26 is never used; an override holding an empty
    // function gives nullptr.
    if (number < 1 || number > 26 || number == kTarqeDistmap || number == kTarqeContact) return nullptr;
    auto it = overrides().find(number);
    if (it != overrides().end()) return it->second ? it->second() : nullptr;
    return builtInTerm(number);
}

void setScoringFunction(int number, std::string native) {
    // Owned here until registered: an Init that throws (a RIVO file the
    // model cannot use) must not leave the term behind.
    std::unique_ptr<ScoringFunction> owned(createTerm(number));
    ScoringFunction* term = owned.get();
    // A number without a term is dropped without a message; -e tarqe_distmap (14) thus registers
    // nothing and every decoy's total is 0.
    if (!term) return;
    switch (number) {
        case kDope: term->Init(std::string("./config/dope.par")); break;
        case kDopeBack: term->Init(std::string("./config/dope-CB-back.cfg")); break;
        case kBMK: term->Init(std::string("./config/BMKhbond-B.cfg"), mSSConfidenceSeq); break;
        case kTSP: term->Init(std::string("./config/tsp1-3A.cfg")); break;
        case kESP: term->Init(std::string("./config/esp_pkwel.par")); break;
        case kDopeBeta:
            term->Init(std::string("./config/dCB-analysis.cfg"));
            term->sequenceNeff = NEFF;
            break;
        case kDopeX: term->Init(std::string("./config/dope-OD.cfg")); break;
        case kTarqeShort13:
        case kTarqeShort14:
        case kTarqeShort15:
        case kDDFIRE: term->Init(std::string("")); break;
        case kTarqePair: term->Init(std::string("./config/contact3.comm"), std::string("./config/CA15.comm")); break;
        case kTarqeProfile:
        case kTarqeCOCN:
            term->Init(std::string("./config/contact3.comm"), std::string("./config/contact_profile.comm"));
            break;
        case kDopePW: term->Init(std::string("./config/dope-PW-analysis.cfg")); break;
        case kESPNew: term->Init(std::string("./config/new_esp.cfg"), mPSPSeq); break;
        case kDopePWRama: term->Init(std::string("./config/dope-PW-RAMA.cfg")); break;
        case kRIVO:
            // The native is read before Init so the residue window is set first; after Init the
            // term's Neff and model type are copied to the globals for the terms registered after
            // it.
            if (!native.empty()) readNativeForRivo(term, native);
            term->Init(std::string("./config/rivo.cfg"), additional_f);
            NEFF = term->sequenceNeff;
            FUNCTION = term->modelType;
            break;
        case kRIVOLocal:
            term->Init(std::string("./config/modelQVXo1SS.dat"), additional_f1.empty() ? additional_f : additional_f1,
                       std::string("./config/qvx_label_SS_1.dat"));
            break;
        default:  // 1, 12, 13, 16, 17: no Init
            break;
    }
    // Ownership passes to the list only after Init has returned; the number stored is the one
    // asked for, so 9, 10 and 11 stay distinct in the list.
    mScoringFunctionList.emplace_back(std::move(owned), number);
}

void registerEnergyTerms() {
    const int number = settings.energyNumber;
    if (number == kRIVO) {
        std::cerr << settings.listFile << std::endl;
        setScoringFunction(kRIVO, settings.native);
        // FUNCTION here is the value RIVO's Init just set; with model type 3, RIVO is scored
        // alone.
        if (FUNCTION != 3) {
            setScoringFunction(kDopeBeta, "");
            setScoringFunction(kRIVOLocal, "");
        }
    } else if (number == kCombinedEnergy) {
        // DopeBeta is set up before RIVO in this branch, so it takes NEFF as it stands at that
        // point, and RIVO gets no native, so its window is not read from -n.
        setScoringFunction(kBMK, "");
        setScoringFunction(kDopeBeta, "");
        setScoringFunction(kRIVO, "");
    } else {
        setScoringFunction(number, settings.native);
    }
}
