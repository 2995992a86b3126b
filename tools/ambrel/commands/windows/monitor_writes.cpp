#include "commands/windows/monitor_writes.h"

#include "route/gdi_route.h"

namespace ambrel_tool {

std::string WriteMonitorRamps(const std::vector<ChosenMonitor>& monitors, const std::vector<ColorRamp>& ramps,
                              std::vector<MonitorWrite>* written) {
    std::string failure;
    for (size_t i = 0; i < monitors.size(); ++i) {
        MonitorWrite w;
        w.ok = WriteMonitorRamp(monitors[i].monitor.device, ramps[i], &w.why);
        if (!w.ok) failure += (failure.empty() ? "" : "; ") + w.why;
        written->push_back(w);
    }
    return failure;
}

}  // namespace ambrel_tool
