// The monitors outputs, set, reset and run take on Windows and what
// characterises each: the file --profile gives for it, else the default
// profile Windows Color System associates with it (the user's, then the
// system's), else the profile GDI names for its device context, else the
// built-in sRGB defaults. A profile found that cannot characterise is
// passed over for the next source, the first such said beside what is used.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/json_writer.h"
#include "platform/win32/monitors.h"
#include "screen/output_characterisation.h"
#include "screen/profile_options.h"

namespace ambrel_tool {

enum class MonitorProfileSource { kOption, kUserDefault, kSystemDefault, kDeviceContext, kDefaults };

// "option", "user-default", "system-default", "device-context", "defaults".
const char* MonitorProfileSourceName(MonitorProfileSource source);

// A profile the system names for a monitor: its file and bytes, or why
// they cannot be had.
struct MonitorProfileFinding {
    MonitorProfileSource source = MonitorProfileSource::kDefaults;
    std::string path;
    std::vector<uint8_t> bytes;
    std::string problem;  // the file named cannot be read
};

// The system's profiles for one monitor (\\.\DISPLAY1), in the order tried.
using MonitorProfileFinder = std::vector<MonitorProfileFinding> (*)(const std::string& device);

// What Windows itself names: the defaults of both scopes, GDI's profile.
std::vector<MonitorProfileFinding> SystemMonitorProfiles(const std::string& device);

struct ChosenMonitor {
    ambrel_platform::DesktopMonitor monitor;
    OutputCharacterisation characterisation;
    MonitorProfileSource source = MonitorProfileSource::kDefaults;
    MonitorProfileSource refusedSource = MonitorProfileSource::kDefaults;  // with characterisation.refusal
};

// The monitors named (every one when names is empty), each characterised.
// Throws std::runtime_error for a name, or a --profile NAME, that is no
// monitor's, and (when needMonitors) for a desktop without monitors.
std::vector<ChosenMonitor> ChooseMonitors(const std::vector<ambrel_platform::DesktopMonitor>& monitors,
                                          const std::vector<std::string>& names,
                                          const std::vector<ProfileOption>& options, bool needMonitors,
                                          MonitorProfileFinder find);

// The desktop's monitors, chosen by --output and characterised.
std::vector<ChosenMonitor> SelectMonitors(const CommandLine& line, const std::vector<ProfileOption>& options,
                                          bool needMonitors);
// The same for names already checked (run's --output and output = values).
std::vector<ChosenMonitor> SelectNamedMonitors(const std::vector<std::string>& names,
                                               const std::vector<ProfileOption>& options, bool needMonitors);

// "name", "gammaSize", "primary", "profile" {"source", "path", "vcgt",
// "refused"}, "white" {"x", "y", "cct"}, as the Linux outputs give them.
void WriteMonitorFieldsJson(JsonWriter& json, const ChosenMonitor& chosen);

// "\\.\DISPLAY1 (gamma size 256, primary)".
std::string MonitorHeading(const ChosenMonitor& chosen);
// Where the characterisation came from.
std::string MonitorProfileText(const ChosenMonitor& chosen);
// The profile refused in its place, in one sentence; empty when none.
std::string MonitorRefusalText(const ChosenMonitor& chosen);

}  // namespace ambrel_tool
