/*
 * Turns a decoy name into the path it is read from and the label messages use.
 */
#include "decoy_path.h"

std::string decoyPath(const std::string& directory, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return directory + "/" + name;
}

std::string decoyLabel(const std::string& name, const std::string& path) { return name.empty() ? path : name; }
