// Energy names accepted by -e and their fixed energy numbers.
#pragma once

#include <string>

enum EnergyNumber {
    kCombinedEnergy = 0,  // a name outside the table: BMK + DopeBeta + RIVO
    kRadius = 1,
    kDope = 2,
    kDopeBack = 3,
    kBMK = 4,
    kTSP = 5,
    kESP = 6,
    kDopeBeta = 7,
    kDopeX = 8,
    kTarqeShort13 = 9,
    kTarqeShort14 = 10,
    kTarqeShort15 = 11,
    kTarqeStiff = 12,
    kTarqeHB = 13,
    kTarqeDistmap = 14,
    kTarqePair = 15,
    kTarqeBurial = 16,
    kTarqeElectro = 17,
    kTarqeProfile = 18,
    kTarqeCOCN = 19,
    kTarqeContact = 20,
    kDDFIRE = 21,
    kDopePW = 22,
    kESPNew = 23,
    kDopePWRama = 24,
    kRIVO = 25,
    kRIVOLocal = 26,
};

// Energy number of a name, compared without regard to case; 0 outside the table.
int energyNumberOf(const std::string& name);

// The accepted name of an energy number ("" for 0, 1 and numbers outside 1..26).
const char* energyNameOf(int number);

// Every accepted name, in table order, separated by ", ".
std::string energyNameList();
