/*
 * Sums NewESP energies over a decoy. The CA radius is taken once, and each present residue at
 * index 2..n-3 is scored with its neighbour count, using index i as its profile position.
 */
#include "new_esp_scoring.h"

#include "esp_ca_contacts.h"

int ScoringByNewESP::Init(std::string path, std::vector<std::string>& lines) {
    termName = "ESP_NEW";
    model.Init(path, lines);
    return 1;
}

double ScoringByNewESP::evaluate(std::string&, std::string&, std::vector<RESIDUE>& residues, int) {
    return evaluate(residues, 0, 0);
}

double ScoringByNewESP::evaluate(std::vector<RESIDUE>& residues, int, int) {
    const std::size_t n = residues.size();
    // Every decoy starts from zero: unscored entries must not show the
    // previous decoy's values.
    if (residueOutput != 0) residueEnergies.assign(n, 0.0);
    if (n < 5) return 0.0;
    ESPCAContacts contacts(residues);
    const double radius = contacts.radius();
    double total = 0.0;
    // The test i + 3 <= n keeps i within 2..n-3, the positions that have a full five-residue
    // profile window.
    for (std::size_t i = 2; i + 3 <= n; ++i) {
        if (!contacts.present(i)) continue;
        const double e = model.Energy(static_cast<int>(i), radius, contacts.neighbours(i));
        if (residueOutput != 0) residueEnergies[i] = e;
        total += e;
    }
    return total;
}
