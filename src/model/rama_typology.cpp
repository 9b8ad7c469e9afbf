#include "rama_typology.h"

#include <iostream>

int RamaTypology::LoadFromFile(const std::string& path) {
    std::cerr << "RamaTypology::LoadFromFile(" << path << ")" << std::endl;
    return 0;
}
