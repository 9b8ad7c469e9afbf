#include "factory.h"

#include <iostream>
#include <map>

#include "driver_state.h"
#include "energy_names.h"
#include "pdb_reader.h"
#include "scoring_by_dope.h"
#include "scoring_by_dope_beta.h"
#include "scoring_by_radius.h"

namespace {

std::map<int, TermCreator>& overrides() {
    static std::map<int, TermCreator> table;
    return table;
}

// One row per energy number whose term class exists in this build.
ScoringFunction* builtInTerm(int number) {
    switch (number) {
        case kDope: return new ScoringByDOPE;
        case kDopeBeta: return new ScoringByDopeBeta;
        case kRadius: return new ScoringByRadius;
        default:
            return nullptr;
    }
}

void readNativeForRivo(ScoringFunction* term, const std::string& native) {
    int first = GetConformation(native, g_backbone1);
    term->startResidue = first;
    term->endResidue = static_cast<int>(g_backbone1.size());
    std::cerr << "  ****getNative for RIVO...." << first << " -- " << g_backbone1.size() << std::endl;
    term->residueMask.clear();
    for (const RESIDUE& residue : g_backbone1) term->residueMask.push_back(residue.name.empty() ? 0 : 1);
}

}  // namespace

void overrideTermCreator(int number, TermCreator creator) { overrides()[number] = std::move(creator); }

void clearTermCreatorOverrides() { overrides().clear(); }

ScoringFunction* createTerm(int number) {
    if (number < 1 || number > 26 || number == kTarqeDistmap || number == kTarqeContact) return nullptr;
    auto it = overrides().find(number);
    if (it != overrides().end()) return it->second ? it->second() : nullptr;
    return builtInTerm(number);
}

void setScoringFunction(int number, std::string native) {
    ScoringFunction* term = createTerm(number);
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
    mScoringFunctionList.emplace_back(std::unique_ptr<ScoringFunction>(term), number);
}

void registerEnergyTerms() {
    const int number = settings.energyNumber;
    if (number == kRIVO) {
        std::cerr << settings.listFile << std::endl;
        setScoringFunction(kRIVO, settings.native);
        if (FUNCTION != 3) {
            setScoringFunction(kDopeBeta, "");
            setScoringFunction(kRIVOLocal, "");
        }
    } else if (number == kCombinedEnergy) {
        setScoringFunction(kBMK, "");
        setScoringFunction(kDopeBeta, "");
        setScoringFunction(kRIVO, "");
    } else {
        setScoringFunction(number, settings.native);
    }
}
