/*
 * Scores a decoy with the ESP table: the chain's CA radius is computed once, then each present
 * residue's neighbour count is looked up at that radius and the energies are summed.
 */
#include "esp_scoring.h"

#include <iostream>

#include "esp_ca_contacts.h"

int ScoringByESP::Init(std::string path) {
    esp.Init(path);
    return 1;
}

double ScoringByESP::evaluate(std::string&, std::string&, std::vector<RESIDUE>& residues, int) {
    return evaluate(residues);
}

double ScoringByESP::evaluate(std::vector<RESIDUE>& residues) {
    ESPCAContacts contacts(residues);
    const std::size_t n = contacts.size();
    if (n < 2) return 0.0;
    const double radius = contacts.radius();
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!contacts.present(i)) continue;
        const int count = contacts.neighbours(i);
        const double e = esp.Energy(residues[i].name, count, radius);
        // Energies above 3 are traced on standard error with the residue's name, index, count and
        // radius.
        if (e > 3.0)
            std::cerr << " " << residues[i].name << " " << i << " :: " << count << " " << radius << " " << e
                      << std::endl;
        total += e;
    }
    return total;
}
