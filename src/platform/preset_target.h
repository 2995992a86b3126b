// Where the reading presets would put their ramp on this machine, for the
// ambrel tool to show. Implemented by the POSIX layer.
#pragma once

#include <string>

namespace ambrel_platform {

// "X display :0, output DP-1 (CRTC 0x44, gamma size 1024)", or "none: " and
// the reason no display would take the ramp. Asks the display server anew
// at each call, as a send does.
std::string DescribePresetTarget();

}  // namespace ambrel_platform
