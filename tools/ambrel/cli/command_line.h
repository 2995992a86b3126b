// Argument parsing shared by the subcommands.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ambrel_tool {

// A usage error: the reason, one line, printed on standard error; exit code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    const char* name;  // with its dashes, e.g. "--strength"
    bool takesValue;
    bool repeatable = false;  // e.g. "--output NAME" once per output
};

struct CommandLine {
    std::vector<std::string> positionals;
    std::map<std::string, std::string> options;  // flags map to ""; a repeated option to its last value
    std::map<std::string, std::vector<std::string>> repeated;  // every value of a repeatable option, in order

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    const std::string& Value(const std::string& name) const { return options.at(name); }
    // Every value given for a repeatable option; empty when none.
    std::vector<std::string> Values(const std::string& name) const {
        const auto found = repeated.find(name);
        return found == repeated.end() ? std::vector<std::string>() : found->second;
    }
};

// Parses argv[first..argc); "--help" is always known; "--" ends the options.
CommandLine ParseCommandLine(int argc, char** argv, int first, const std::vector<OptionSpec>& specs);

// At most maxCount positionals, else a usage error naming the first extra one.
void LimitPositionals(const CommandLine& line, size_t maxCount);

// The text without the spaces and tabs around it.
std::string TrimBlanks(const std::string& text);
// An optional sign, digits with an optional point, an optional exponent;
// nothing else (no blanks, hex, "nan" or "inf").
bool IsDecimal(const std::string& text);
// A finite decimal number, blanks around it ignored; else a usage error
// quoting the text without them.
double ParseNumber(const std::string& text, const char* what);
int ParseInteger(const std::string& text, const char* what);

// Exit codes of every subcommand.
enum ExitCode { kExitSuccess = 0, kExitFailed = 1, kExitUsage = 2 };

}  // namespace ambrel_tool

namespace ambrel_tool {

// "neutral" 0, "mild" 1, "strong" 2, or any whole number (the library takes
// every number other than 0 and 1 as the strong preset).
int ParsePresetMode(const std::string& text);
const char* PresetName(int mode);

}  // namespace ambrel_tool
