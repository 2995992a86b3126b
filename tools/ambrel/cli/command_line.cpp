#include "cli/command_line.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ambrel_tool {

CommandLine ParseCommandLine(int argc, char** argv, int first, const std::vector<OptionSpec>& specs) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        // A negative number ("-1" as a preset mode) is an argument, not an option.
        const bool negativeNumber = arg.size() >= 2 && arg[0] == '-' &&
                                    (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.');
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || negativeNumber) {
            line.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            line.options["--help"] = "";
            continue;
        }
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        const size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inlineValue = true;
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : specs) {
            if (name == s.name) spec = &s;
        }
        if (spec == nullptr) throw UsageError("unknown option '" + name + "'");
        if (line.Has(name) && !spec->repeatable) throw UsageError("option '" + name + "' given twice");
        if (spec->takesValue) {
            if (!inlineValue) {
                if (i + 1 >= argc) throw UsageError("option '" + name + "' needs a value");
                value = argv[++i];
            }
        } else if (inlineValue) {
            throw UsageError("option '" + name + "' takes no value");
        }
        line.options[name] = value;
        if (spec->repeatable) line.repeated[name].push_back(value);
    }
    return line;
}

void LimitPositionals(const CommandLine& line, size_t maxCount) {
    if (line.positionals.size() > maxCount) {
        throw UsageError("unexpected argument '" + line.positionals[maxCount] + "'");
    }
}

std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsDecimal(const std::string& text) {
    size_t at = 0;
    const auto digits = [&text, &at]() {
        const size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - first;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t count = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        count += digits();
    }
    if (count == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (digits() == 0) return false;
    }
    return at == text.size();
}

double ParseNumber(const std::string& text, const char* what) {
    const std::string number = TrimBlanks(text);
    // strtod alone would take hex, "nan", "inf" and leading blanks; a value
    // that overflows a double is no number to compute with either, while one
    // that underflows is still a (tiny) finite number.
    const double value = IsDecimal(number) ? std::strtod(number.c_str(), nullptr) : NAN;
    if (!std::isfinite(value)) throw UsageError(std::string(what) + " '" + number + "' is not a finite number");
    return value;
}

int ParseInteger(const std::string& text, const char* what) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0' || errno == ERANGE || value < INT_MIN ||
        value > INT_MAX) {
        throw UsageError(std::string(what) + " '" + text + "' is not a whole number");
    }
    return static_cast<int>(value);
}

}  // namespace ambrel_tool

namespace ambrel_tool {

int ParsePresetMode(const std::string& text) {
    if (text == "neutral") return 0;
    if (text == "mild") return 1;
    if (text == "strong") return 2;
    return ParseInteger(text, "preset mode");
}

const char* PresetName(int mode) {
    if (mode == 0) return "neutral";
    if (mode == 1) return "mild";
    return "strong";
}

}  // namespace ambrel_tool
