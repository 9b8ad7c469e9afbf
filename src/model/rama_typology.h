// Ramachandran typology: named (phi, psi) basins loaded at start-up.
#pragma once

#include <string>

class RamaTypology {
public:
    int LoadFromFile(const std::string& path);
};
