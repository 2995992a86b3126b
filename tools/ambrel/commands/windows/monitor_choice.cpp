#include "commands/windows/monitor_choice.h"

#include <set>
#include <stdexcept>

#include "cli/terminal_text.h"
#include "cli/value_parsers.h"
#include "icc/icc_profile.h"
#include "platform/win32/device_gamma.h"
#include "platform/win32/monitor_profiles.h"
#include "screen/characterisation_json.h"

namespace ambrel_tool {
namespace {

const char* ScopeWords(MonitorProfileSource source) {
    switch (source) {
        case MonitorProfileSource::kUserDefault: return "the user's default profile";
        case MonitorProfileSource::kSystemDefault: return "the system's default profile";
        case MonitorProfileSource::kDeviceContext: return "the device context's profile";
        default: break;
    }
    return "the profile";
}

std::string Origin(const MonitorProfileFinding& f, const std::string& device) {
    return std::string(ScopeWords(f.source)) + " of " + device + ", '" + f.path + "'";
}

std::string MonitorNames(const std::vector<ambrel_platform::DesktopMonitor>& monitors) {
    std::string names;
    for (const ambrel_platform::DesktopMonitor& m : monitors) names += (names.empty() ? "" : ", ") + m.device;
    return names.empty() ? "none" : TerminalText(names);
}

bool IsMonitor(const std::vector<ambrel_platform::DesktopMonitor>& monitors, const std::string& name) {
    for (const ambrel_platform::DesktopMonitor& m : monitors) {
        if (m.device == name) return true;
    }
    return false;
}

ChosenMonitor Characterise(const ambrel_platform::DesktopMonitor& monitor, const std::vector<ProfileOption>& options,
                           MonitorProfileFinder find) {
    ChosenMonitor chosen;
    chosen.monitor = monitor;
    for (const ProfileOption& o : options) {
        if (o.output != monitor.device) continue;
        chosen.source = MonitorProfileSource::kOption;
        chosen.characterisation = o.characterised ? o.characterisation
                                                  : CharacteriseProfile(o.bytes, ProfileSource::kOption, o.path,
                                                                        "'" + o.path + "'");
        return chosen;
    }
    OutputCharacterisation firstRefusal;
    MonitorProfileSource refusedSource = MonitorProfileSource::kDefaults;
    const auto refuse = [&](MonitorProfileSource source, const std::string& origin, const std::string& reason) {
        if (!firstRefusal.refusal.empty()) return;
        firstRefusal.refusedOrigin = origin;
        firstRefusal.refusal = reason;
        refusedSource = source;
    };
    OutputCharacterisation used = DefaultCharacterisation();
    for (const MonitorProfileFinding& f : find(monitor.device)) {
        const std::string origin = Origin(f, monitor.device);
        if (!f.problem.empty()) {
            refuse(f.source, origin, f.problem);
            continue;
        }
        OutputCharacterisation c = CharacteriseProfile(f.bytes, ProfileSource::kOption, f.path, origin);
        if (!c.refusal.empty()) {
            refuse(f.source, origin, c.refusal);
            continue;
        }
        used = c;
        chosen.source = f.source;
        break;
    }
    used.refusedOrigin = firstRefusal.refusedOrigin;
    used.refusal = firstRefusal.refusal;
    chosen.refusedSource = refusedSource;
    if (chosen.source == MonitorProfileSource::kDefaults) used.source = ProfileSource::kDefaults;
    chosen.characterisation = used;
    return chosen;
}

}  // namespace

const char* MonitorProfileSourceName(MonitorProfileSource source) {
    switch (source) {
        case MonitorProfileSource::kOption: return "option";
        case MonitorProfileSource::kUserDefault: return "user-default";
        case MonitorProfileSource::kSystemDefault: return "system-default";
        case MonitorProfileSource::kDeviceContext: return "device-context";
        case MonitorProfileSource::kDefaults: break;
    }
    return "defaults";
}

std::vector<MonitorProfileFinding> SystemMonitorProfiles(const std::string& device) {
    std::vector<MonitorProfileFinding> found;
    const auto add = [&found](MonitorProfileSource source, const std::string& path) {
        MonitorProfileFinding f;
        f.source = source;
        f.path = path;
        if (!ambrel_platform::ReadFileBytes(path, ambrel::kMaxProfileBytes, &f.bytes, &f.problem)) {
            f.problem = "it cannot be read: " + f.problem;
        }
        found.push_back(f);
    };
    std::string path, why;
    // No default named (the system's answer, or a system that does not
    // implement the call) is no finding: the next source is asked.
    if (ambrel_platform::DefaultMonitorProfile(device, ambrel_platform::ProfileScope::kUser, &path, &why)) {
        add(MonitorProfileSource::kUserDefault, path);
    }
    if (ambrel_platform::DefaultMonitorProfile(device, ambrel_platform::ProfileScope::kSystem, &path, &why)) {
        add(MonitorProfileSource::kSystemDefault, path);
    }
    if (ambrel_platform::DeviceContextProfile(device, &path, &why)) add(MonitorProfileSource::kDeviceContext, path);
    return found;
}

std::vector<ChosenMonitor> ChooseMonitors(const std::vector<ambrel_platform::DesktopMonitor>& monitors,
                                          const std::vector<std::string>& names,
                                          const std::vector<ProfileOption>& options, bool needMonitors,
                                          MonitorProfileFinder find) {
    for (const std::string& name : names) {
        if (!IsMonitor(monitors, name)) {
            throw std::runtime_error("--output names no monitor '" + TerminalText(name) +
                                     "' (monitors: " + MonitorNames(monitors) + ")");
        }
    }
    for (const ProfileOption& o : options) {
        if (!IsMonitor(monitors, o.output)) {
            throw std::runtime_error("--profile names no monitor '" + TerminalText(o.output) +
                                     "' (monitors: " + MonitorNames(monitors) + ")");
        }
    }
    if (needMonitors && monitors.empty()) throw std::runtime_error("the desktop has no monitor");
    const std::set<std::string> wanted(names.begin(), names.end());
    std::vector<ChosenMonitor> chosen;
    for (const ambrel_platform::DesktopMonitor& m : monitors) {
        if (wanted.empty() || wanted.count(m.device) != 0) chosen.push_back(Characterise(m, options, find));
    }
    return chosen;
}

std::vector<ChosenMonitor> SelectMonitors(const CommandLine& line, const std::vector<ProfileOption>& options,
                                          bool needMonitors) {
    std::vector<std::string> names;
    for (const std::string& text : line.Values("--output")) names.push_back(ParseOutputName(text));
    return SelectNamedMonitors(names, options, needMonitors);
}

std::vector<ChosenMonitor> SelectNamedMonitors(const std::vector<std::string>& names,
                                               const std::vector<ProfileOption>& options, bool needMonitors) {
    std::vector<ambrel_platform::DesktopMonitor> monitors;
    std::string why;
    if (!ambrel_platform::ListDesktopMonitors(&monitors, &why)) throw std::runtime_error(why);
    return ChooseMonitors(monitors, names, options, needMonitors, SystemMonitorProfiles);
}

void WriteMonitorFieldsJson(JsonWriter& json, const ChosenMonitor& chosen) {
    const OutputCharacterisation& c = chosen.characterisation;
    json.String("name", chosen.monitor.device);
    json.Integer("gammaSize", ambrel_platform::kDeviceGammaSize);
    json.Bool("primary", chosen.monitor.primary);
    WriteCharacterisationJson(json, c, MonitorProfileSourceName(chosen.source),
                              MonitorProfileSourceName(chosen.refusedSource),
                              chosen.source == MonitorProfileSource::kDefaults ? std::string() : c.path);
}

std::string MonitorHeading(const ChosenMonitor& chosen) {
    return chosen.monitor.device + " (gamma size " + std::to_string(ambrel_platform::kDeviceGammaSize) +
           (chosen.monitor.primary ? ", primary)" : ")");
}

std::string MonitorProfileText(const ChosenMonitor& chosen) {
    const OutputCharacterisation& c = chosen.characterisation;
    if (chosen.source == MonitorProfileSource::kDefaults) return c.origin;
    return c.origin + (c.hasVcgt ? ", its 'vcgt' the calibration" : ", no 'vcgt': the identity ramp");
}

std::string MonitorRefusalText(const ChosenMonitor& chosen) {
    const OutputCharacterisation& c = chosen.characterisation;
    if (c.refusal.empty()) return std::string();
    return c.refusedOrigin + " is not used (" + c.refusal + "); " + c.origin + " stands in";
}

}  // namespace ambrel_tool
