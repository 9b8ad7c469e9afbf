/*
 * Maps -e energy names to their fixed numbers and back by a linear scan of one table; the same
 * table order is the order energyNameList shows the names in.
 */
#include "energy_names.h"

#include <strings.h>

namespace {
struct EnergyName {
    const char* name;
    int number;
};
// No row holds 0 or 1, so energyNumberOf's 0 for an unknown name is what selects the combined
// energy, no name selects 1, and energyNameOf gives "" for both.
const EnergyName kEnergyNames[] = {
    {"dope", 2},           {"dope-back", 3},      {"bmk", 4},           {"tsp", 5},
    {"esp", 6},            {"dopebeta", 7},       {"dopeX", 8},         {"tarqe_short13", 9},
    {"tarqe_short14", 10}, {"tarqe_short15", 11}, {"tarqe_stiff", 12},  {"tarqe_hb", 13},
    {"tarqe_distmap", 14}, {"tarqe_pair", 15},    {"tarqe_burial", 16}, {"tarqe_electro", 17},
    {"tarqe_profile", 18}, {"tarqe_cocn", 19},    {"tarqe_contact", 20}, {"dDFIRE", 21},
    {"dopePW", 22},        {"esp_new", 23},       {"dopePW_RAMA", 24},  {"RIVO", 25},
    {"RIVOLocal", 26},
};
}  // namespace

int energyNumberOf(const std::string& name) {
    for (const EnergyName& entry : kEnergyNames)
        if (strcasecmp(entry.name, name.c_str()) == 0) return entry.number;
    return 0;
}

const char* energyNameOf(int number) {
    for (const EnergyName& entry : kEnergyNames)
        if (entry.number == number) return entry.name;
    return "";
}

std::string energyNameList() {
    std::string list;
    for (const EnergyName& entry : kEnergyNames) list += (list.empty() ? "" : ", ") + std::string(entry.name);
    return list;
}
