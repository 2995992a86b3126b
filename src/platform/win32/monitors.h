// The monitors of the Windows desktop as the tool sees them, in the order
// EnumDisplayMonitors gives them: plain data, no Windows types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_platform {

struct DesktopMonitor {
    std::string device;  // its GDI device name, "\\.\DISPLAY1", in UTF-8
    bool primary = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Every monitor attached to the desktop; false with the reason.
bool ListDesktopMonitors(std::vector<DesktopMonitor>* monitors, std::string* why);

}  // namespace ambrel_platform
