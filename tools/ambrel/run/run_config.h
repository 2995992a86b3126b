// The configuration file of `ambrel run`: INI text with a [run] section whose
// keys are the command's long options ("location = 52.52:13.40"). Blank lines
// and lines starting with '#' or ';' are comments. No I/O: the caller reads
// the file (bounded) and reports FILE:LINE.
#pragma once

#include <string>
#include <vector>

namespace ambrel_tool {

inline constexpr size_t kMaxConfigLineLength = 4096;
inline constexpr size_t kMaxConfigFileSize = 64 * 1024;

struct ConfigKey {
    const char* name;  // without dashes, e.g. "location"
    bool repeatable;   // "output" and "profile" may be given more than once
};

struct ConfigEntry {
    std::string key;
    std::string value;
    int line = 0;
};

struct ConfigError {
    int line = 0;  // 1-based
    std::string message;
};

// The [run] section's entries in file order; false with the first mistake:
// a malformed line, a line longer than kMaxConfigLineLength, a section other
// than [run], a key outside it, an unknown key, or a key given twice that
// cannot be.
bool ParseRunConfig(const std::string& text, const std::vector<ConfigKey>& keys, std::vector<ConfigEntry>* entries,
                    ConfigError* error);

}  // namespace ambrel_tool
