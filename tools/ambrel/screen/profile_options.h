// The --profile NAME=FILE options of the commands that characterise outputs,
// with their files read: the same on every system the tool runs on.
#pragma once

#include <vector>

#include "cli/command_line.h"
#include "screen/output_characterisation.h"

namespace ambrel_tool {

inline constexpr OptionSpec kProfileOption = {"--profile", true, true};

// The --profile NAME=FILE values with their files read. A value without
// NAME=FILE, or a NAME given twice, is a usage error; a file that cannot be
// read a failure (std::runtime_error).
std::vector<ProfileOption> ReadProfileOptions(const CommandLine& line);

}  // namespace ambrel_tool
