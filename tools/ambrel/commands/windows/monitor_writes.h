// Each chosen monitor's ramp through the GDI route, every monitor tried so
// that one monitor's refusal leaves the others set.
#pragma once

#include <string>
#include <vector>

#include "commands/windows/monitor_choice.h"

namespace ambrel_tool {

struct MonitorWrite {
    bool ok = false;
    std::string why;
};

// ramps[i] for monitors[i]; the failures joined ("; "), empty when all held.
std::string WriteMonitorRamps(const std::vector<ChosenMonitor>& monitors, const std::vector<ColorRamp>& ramps,
                              std::vector<MonitorWrite>* written);

}  // namespace ambrel_tool
