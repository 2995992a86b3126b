// ambrel.exe's stand-in for the Linux route table's header: on Windows every
// monitor takes the GDI route, and run's options need only the words of
// --via, which the Linux header holds beside the X and D-Bus routes. Only
// the Windows build puts this folder on its include path.
#pragma once

#include <string>

#include "cli/command_line.h"

namespace ambrel_tool {

enum class ViaChoice { kAuto, kRandr, kColord };

inline constexpr OptionSpec kViaOption = {"--via", true};

}  // namespace ambrel_tool
