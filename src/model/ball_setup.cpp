/*
 * Chooses the data directory BALL reads from and returns it. BALL's current path is kept when
 * BALL_DATA_PATH is set and non-empty, or when the space-group table exists under that path.
 * Otherwise the first listed install directory holding that table is set as BALL's path. The
 * returned pointer lives in a static string that the next call overwrites.
 */
#include "ball_setup.h"

#include <BALL/SYSTEM/path.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {
// Only a regular file counts; a missing path or a directory gives false.
bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

const char* ensureBallDataPath() {
    static std::string inUse;
    BALL::Path path;
    const char* env = std::getenv("BALL_DATA_PATH");
    std::string current = path.getDataPath();
    if ((env && *env) || isFile(current + "/XRAY/spacegroups-details.dat")) {
        inUse = current;
        return inUse.c_str();
    }
    static const char* const kCandidates[] = {"/usr/share/BALL-1.5/", "/usr/share/BALL/",
                                              "/usr/local/share/BALL/", "/usr/local/share/BALL-1.5/"};
    for (const char* candidate : kCandidates) {
        // Each candidate already ends in "/", so the file name is appended without one.
        if (isFile(std::string(candidate) + "XRAY/spacegroups-details.dat")) {
            path.setDataPath(candidate);
            inUse = candidate;
            return inUse.c_str();
        }
    }
    inUse = current;
    return inUse.c_str();
}
