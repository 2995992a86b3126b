#include "run/run_config.h"

#include <set>

namespace ambrel_tool {
namespace {

std::string Trim(const std::string& text) {
    const char* blanks = " \t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool Fail(ConfigError* error, int line, const std::string& message) {
    error->line = line;
    error->message = message;
    return false;
}

// What a user sees of a line in a message: printable, and not the whole of a long one.
std::string Shown(const std::string& text) {
    std::string shown;
    for (const char c : text.substr(0, 40)) {
        const unsigned char u = static_cast<unsigned char>(c);
        shown += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    return text.size() > 40 ? shown + "..." : shown;
}

}  // namespace

bool ParseRunConfig(const std::string& text, const std::vector<ConfigKey>& keys, std::vector<ConfigEntry>* entries,
                    ConfigError* error) {
    entries->clear();
    std::set<std::string> seen;
    bool inRun = false;
    size_t start = 0;
    // A byte order mark some editors write.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(start, end - start);
        start = end + 1;
        if (raw.size() > kMaxConfigLineLength) {
            return Fail(error, number, "line longer than " + std::to_string(kMaxConfigLineLength) + " characters");
        }
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.find('\0') != std::string::npos) return Fail(error, number, "a NUL byte in the line");
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.back() != ']') return Fail(error, number, "'" + Shown(line) + "' is not a [section]");
            const std::string section = Trim(line.substr(1, line.size() - 2));
            if (section != "run") return Fail(error, number, "unknown section [" + Shown(section) + "]");
            inRun = true;
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            return Fail(error, number, "'" + Shown(line) + "' is not KEY = VALUE or a [section]");
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (key.empty()) return Fail(error, number, "a value without a key");
        const ConfigKey* known = nullptr;
        for (const ConfigKey& k : keys) {
            if (key == k.name) known = &k;
        }
        if (known == nullptr) return Fail(error, number, "unknown key '" + Shown(key) + "'");
        if (!inRun) return Fail(error, number, "'" + key + "' outside the [run] section");
        if (!known->repeatable && !seen.insert(key).second) {
            return Fail(error, number, "'" + key + "' given twice");
        }
        entries->push_back({key, value, number});
    }
    return true;
}

}  // namespace ambrel_tool
