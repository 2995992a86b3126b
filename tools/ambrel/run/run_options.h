// The settings of `ambrel run`, from its command line and its configuration
// file: each value checked where it was given, the command line winning.
// No I/O: the caller reads the file.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/value_parsers.h"
#include "route/via_choice.h"
#include "run/run_config.h"
#include "schedule/schedule.h"
#include "screen/output_characterisation.h"

namespace ambrel_tool {

// A mistake in the configuration file; what() is "FILE:LINE: what is wrong".
class ConfigFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunProfileOption {
    std::string output;
    std::string path;  // a path relative to the configuration file is taken from its folder
};

// The run's profile files read and checked for their outputs; false with
// "the profile for NAME cannot be read: ..." at the first that cannot be.
bool ReadRunProfiles(const std::vector<RunProfileOption>& given, std::vector<ProfileOption>* profiles,
                     std::string* why);

struct RunOptions {
    ScheduleSettings schedule;
    double fadeSeconds = 2.0;
    bool hasStart = false;  // --at
    double startInstant = 0.0;
    double speed = 1.0;
    std::vector<std::string> outputs;  // empty: every lit output
    std::vector<RunProfileOption> profiles;
    ViaChoice via = ViaChoice::kAuto;
    bool print = false;
    bool json = false;
};

// The command's options, as ParseCommandLine takes them.
const std::vector<OptionSpec>& RunOptionSpecs();

// The configuration file's keys: the long options that take a value, but --config.
const std::vector<ConfigKey>& RunConfigKeys();

// The configuration file as the command reads it: its name for messages and
// its folder for relative profile paths.
struct RunConfigFile {
    std::string name;
    std::string folder;
    std::vector<ConfigEntry> entries;
};

// Reads --via and via = (the tool passes ParseViaValue; the settings are
// checked here without linking the routes themselves).
using ViaParser = ViaChoice (*)(const std::string& text);

// Merges and checks the settings. A mistake on the command line throws
// UsageError; one in the file throws ConfigFileError naming its line.
RunOptions ResolveRunOptions(const CommandLine& line, const RunConfigFile* config, ViaParser parseVia);

}  // namespace ambrel_tool
