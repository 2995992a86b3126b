// The words of --via and via =: which route a command asks for. A header of
// its own, without the routes, so that the run's options (and ambrel.exe,
// whose one route is GDI) need none of them.
#pragma once

#include <string>

#include "cli/command_line.h"

namespace ambrel_tool {

enum class ViaChoice { kAuto, kRandr, kColord };

inline constexpr OptionSpec kViaOption = {"--via", true};

// A --via or via = value: randr, colord or auto; anything else a usage error.
ViaChoice ParseViaValue(const std::string& text);

// The --via value; auto without one; anything else a usage error.
ViaChoice ParseVia(const CommandLine& line);

}  // namespace ambrel_tool
