// Reader for the "key = value" configuration files under ./config/.
//
// One setting a line.  With trimming on (every reader but DopeBack's): blanks
// (the space character only; tabs and carriage returns stay) are removed
// from both ends of the line, an empty line or one starting with '#' is
// skipped.  The line is split at '=' into its non-empty pieces; a line with
// fewer than two pieces (no '=', or nothing on one side of it) is skipped.
// The key is the first piece and the value the second, trimmed of blanks;
// further pieces are ignored, so "a = b = c" gives the value "b".  A missing
// file is silent: the caller's defaults stay in force.
#pragma once

#include <functional>
#include <istream>
#include <string>

struct ConfigReadOptions {
    // Trim blanks around the line, the key and the value (every reader but
    // DopeBack's, which keeps them, so that "key =" never matches "key").
    bool trimKeyAndValue = true;
    // Skip lines whose first character is '#'.
    bool skipComments = true;
    // Called, instead of nothing, for a line that names a key and an '='
    // with nothing after it ("MODEL_TYPE ="), which is otherwise skipped
    // like any line of one piece: for readers that must not take a key
    // left empty for one left out.
    std::function<void(const std::string& key, int line)> onEmptyValue;
};

// Calls `onSetting(key, value)` for every setting line of the stream.
void readKeyValueSettings(std::istream& in,
                          const std::function<void(const std::string&, const std::string&)>& onSetting,
                          const ConfigReadOptions& options = ConfigReadOptions());

// The same, with the number (from 1) of each setting's line, for readers
// whose warnings name the line.
void readKeyValueSettingsWithLines(
    std::istream& in, const std::function<void(const std::string&, const std::string&, int line)>& onSetting,
    const ConfigReadOptions& options = ConfigReadOptions());

// Same for a file; returns false (and calls nothing) when it cannot be opened.
bool readKeyValueFile(const std::string& path,
                      const std::function<void(const std::string&, const std::string&)>& onSetting,
                      const ConfigReadOptions& options = ConfigReadOptions());

// Configuration switches are on only for the exact value "yes".
inline bool isYes(const std::string& value) { return value == "yes"; }
