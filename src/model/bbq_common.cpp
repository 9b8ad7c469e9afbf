// The parts of BBQ that need neither ANN nor a template library.
#include <dirent.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "bbq.h"

// Appends each entry of the directory whose name contains pattern, in readdir order. Returns -1 if
// the directory cannot be opened, 1 if names is then non-empty (entries it already held count
// too), else 0.
int BBQ::lookup(std::vector<std::string>& names, const std::string& directory, const std::string& pattern) {
    DIR* dp = ::opendir(directory.c_str());
    if (!dp) {
        // perror's layout, through std::cerr so it stays in order with the rest.
        std::cerr << "couldn't open directory " << directory << ": " << std::strerror(errno) << std::endl;
        return -1;
    }
    std::cerr << "Looking up " << pattern << " files under the directory " << directory << std::endl;
    // readdir returns null both at the end and on an error, so errno is cleared before each call
    // to tell the two apart.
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

int BBQ::key(int a, int b, int d) {
    // Negative d packs as c = 108 - d, above 108, which unpackKey reads back as negative. Example:
    // key(25, 30, 40) = 5 + 64*10 + 4096*20 = 82565.
    const int c = d >= 0 ? d - 20 : 108 - d;
    return (a - 20) + 64 * (b - 20) + 4096 * c;
}

bool BBQ::unpackKey(int packed, int& a, int& b, int& d) {
    if (packed < 0) return false;
    a = packed % 64 + 20;
    b = (packed / 64) % 64 + 20;
    const int c = packed / 4096;
    d = c <= 100 ? c + 20 : 108 - c;
    // Repacking rejects c values that map to no key. For example, c = 105 gives d = 3, which packs
    // with c = -17.
    return key(a, b, d) == packed;
}

double BBQ::innerProduct(const ATOM& a, const ATOM& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

ATOM BBQ::crossProduct(const ATOM& a, const ATOM& b) {
    ATOM out;
    out.x = a.y * b.z - a.z * b.y;
    out.y = a.z * b.x - a.x * b.z;
    out.z = a.x * b.y - a.y * b.x;
    return out;
}

void BBQ::normalize(ATOM& a) {
    const double len = std::sqrt(innerProduct(a, a));
    a.x /= len;
    a.y /= len;
    a.z /= len;
}
