// Reader for the "key = value" configuration files under ./config/.
//
// One setting a line, split at the first run of '='; key and value trimmed of
// blanks; empty lines and lines starting with '#' skipped; keys matched
// exactly; unknown keys ignored.  A missing file is silent: the caller's
// defaults stay in force.
#pragma once

#include <functional>
#include <istream>
#include <string>

struct ConfigReadOptions {
    // Trim blanks around key and value (every reader but DopeBack's).
    bool trimKeyAndValue = true;
    // Skip lines whose first character is '#'.
    bool skipComments = true;
};

// Calls `onSetting(key, value)` for every setting line of the stream.
void readKeyValueSettings(std::istream& in,
                          const std::function<void(const std::string&, const std::string&)>& onSetting,
                          const ConfigReadOptions& options = ConfigReadOptions());

// Same for a file; returns false (and calls nothing) when it cannot be opened.
bool readKeyValueFile(const std::string& path,
                      const std::function<void(const std::string&, const std::string&)>& onSetting,
                      const ConfigReadOptions& options = ConfigReadOptions());

// Configuration switches are on only for the exact value "yes".
inline bool isYes(const std::string& value) { return value == "yes"; }
