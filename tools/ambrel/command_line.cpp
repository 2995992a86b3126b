#include "command_line.h"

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

double ParseNumber(const std::string& text, const char* what) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Infinities, NaN and what overflows a double are no numbers to compute
    // with; a value that underflows is still a (tiny) finite number.
    if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value)) {
        throw UsageError(std::string(what) + " '" + text + "' is not a finite number");
    }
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
