/*
 * Reads key=value settings line by line and passes each key and value to a callback.
 * readKeyValueSettings wraps the line-numbered reader and drops the number; readKeyValueFile opens
 * a path first. Options decide trimming, comment skipping, and a separate callback for a key
 * written with '=' but no value.
 */
#include "config_file.h"

#include <fstream>

#include "text_lines.h"
#include "tokenizer.h"

void readKeyValueSettings(std::istream& in,
                          const std::function<void(const std::string&, const std::string&)>& onSetting,
                          const ConfigReadOptions& options) {
    readKeyValueSettingsWithLines(
        in, [&onSetting](const std::string& key, const std::string& value, int) { onSetting(key, value); }, options);
}

void readKeyValueSettingsWithLines(
    std::istream& in, const std::function<void(const std::string&, const std::string&, int line)>& onSetting,
    const ConfigReadOptions& options) {
    std::string line;
    int lineNumber = 0;
    while (getTextLine(in, line)) {
        // Counted before any line is skipped, so blank and comment lines still count and the
        // numbers match the file's lines.
        ++lineNumber;
        // Trim before the comment test: an indented "   # note" is a comment.
        if (options.trimKeyAndValue) trim(line);
        if (line.empty()) continue;
        if (options.skipComments && line[0] == '#') continue;
        strtokenizer fields(line, "=");
        // "Number of bins" without '=' must not read as "Number of bins = 0".
        if (fields.count_tokens() < 2) {
            // A single token is reported as a key without value only when the line holds an '='
            // that does not start it.
            if (options.onEmptyValue && fields.count_tokens() == 1 && line[0] != '=' &&
                line.find('=') != std::string::npos) {
                std::string key = fields.token(0);
                if (options.trimKeyAndValue) trim(key);
                if (!key.empty()) options.onEmptyValue(key, lineNumber);
            }
            continue;
        }
        std::string key = fields.token(0);
        std::string value = fields.token(1);
        if (options.trimKeyAndValue) {
            trim(key);
            trim(value);
        }
        if (key.empty()) continue;
        onSetting(key, value, lineNumber);
    }
}

bool readKeyValueFile(const std::string& path,
                      const std::function<void(const std::string&, const std::string&)>& onSetting,
                      const ConfigReadOptions& options) {
    std::ifstream in(path.c_str());
    // False only when the file cannot be opened; malformed lines are skipped silently.
    if (!in) return false;
    readKeyValueSettings(in, onSetting, options);
    return true;
}
