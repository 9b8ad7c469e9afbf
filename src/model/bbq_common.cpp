// The parts of BBQ that need neither ANN nor a template library.
#include <dirent.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "bbq.h"

double BBQ::dist(const ATOM& a, const ATOM& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int BBQ::lookup(std::vector<std::string>& names, const std::string& directory, const std::string& pattern) {
    DIR* dp = ::opendir(directory.c_str());
    if (!dp) {
        std::string what = "couldn't open directory " + directory;
        std::perror(what.c_str());
        return -1;
    }
    std::cerr << "Looking up " << pattern << " files under the directory " << directory << std::endl;
    errno = 0;
    while (struct dirent* entry = ::readdir(dp)) {
        std::string name = entry->d_name;
        if (name.find(pattern) != std::string::npos) names.push_back(name);
        errno = 0;
    }
    if (errno != 0) std::cerr << "error reading directory" << std::endl;
    ::closedir(dp);
    return names.empty() ? 0 : 1;
}
