#include "run/run_options.h"

#include <cstdio>
#include <map>

#include "cli/user_files.h"
#include "cli/value_parsers.h"

namespace ambrel_tool {
namespace {

// One value and where it came from: "" for the command line, else "FILE:LINE".
struct Given {
    std::string value;
    std::string where;
    std::string folder;  // the configuration file's folder
};

using GivenMap = std::map<std::string, std::vector<Given>>;

[[noreturn]] void Refuse(const Given& given, const std::string& message) {
    if (given.where.empty()) throw UsageError(message);
    throw ConfigFileError(given.where + ": " + message);
}

// The option as the user wrote it: "--dusk" on the command line, "dusk" in the file.
std::string Named(const std::string& key, const Given& given) {
    return given.where.empty() ? "--" + key : "'" + key + "'";
}

std::string ClockText(const ClockWindow& window) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d-%02d:%02d", window.start / 60, window.start % 60, window.end / 60,
                  window.end % 60);
    return text;
}

bool Overlap(const ClockWindow& a, const ClockWindow& b) {
    return WindowLength({a.start, b.start}) < WindowLength(a) || WindowLength({b.start, a.start}) < WindowLength(b);
}

// Parses a value with its shared parser and reports its mistake where the
// value was given: the same message, after FILE:LINE for the file's.
template <typename Parse>
auto Checked(const Given& given, Parse parse) -> decltype(parse(given.value)) {
    try {
        return parse(given.value);
    } catch (const UsageError& e) {
        Refuse(given, e.what());
    }
}

}  // namespace

const std::vector<OptionSpec>& RunOptionSpecs() {
    static const std::vector<OptionSpec> specs = {
        {"--location", true},     {"--elevations", true}, {"--dusk", true},          {"--dawn", true},
        {"--temperatures", true}, {"--brightness", true}, {"--fade", true},          {"--at", true},
        {"--speed", true},        {"--output", true, true}, {"--profile", true, true}, {"--config", true},
        {"--via", true},          {"--print", false},     {"--json", false},
    };
    return specs;
}

const std::vector<ConfigKey>& RunConfigKeys() {
    static const std::vector<ConfigKey> keys = {
        {"location", false}, {"elevations", false}, {"dusk", false},  {"dawn", false},
        {"temperatures", false}, {"brightness", false}, {"fade", false}, {"at", false},
        {"speed", false},    {"output", true},      {"profile", true},      {"via", false},
    };
    return keys;
}

RunOptions ResolveRunOptions(const CommandLine& line, const RunConfigFile* config, ViaParser parseVia) {
    GivenMap given;
    if (config != nullptr) {
        for (const ConfigEntry& entry : config->entries) {
            given[entry.key].push_back({entry.value, config->name + ":" + std::to_string(entry.line), config->folder});
        }
    }
    // The command line's schedule replaces the file's whole schedule.
    if (line.Has("--location") || line.Has("--dusk") || line.Has("--dawn")) {
        for (const char* key : {"location", "elevations", "dusk", "dawn"}) given.erase(key);
    }
    for (const ConfigKey& key : RunConfigKeys()) {
        const std::string option = std::string("--") + key.name;
        if (!line.Has(option)) continue;
        std::vector<Given>& values = given[key.name];
        values.clear();
        if (key.repeatable) {
            for (const std::string& value : line.Values(option)) values.push_back({value, "", ""});
        } else {
            values.push_back({line.Value(option), "", ""});
        }
    }
    const auto find = [&given](const char* key) -> const Given* {
        const auto found = given.find(key);
        return found == given.end() || found->second.empty() ? nullptr : &found->second.back();
    };

    RunOptions options;
    options.print = line.Has("--print");
    options.json = line.Has("--json");
    ScheduleSettings& s = options.schedule;

    const Given* location = find("location");
    const Given* dusk = find("dusk");
    const Given* dawn = find("dawn");
    const Given* elevations = find("elevations");
    if (location != nullptr && (dusk != nullptr || dawn != nullptr)) {
        const Given& later = dusk != nullptr ? *dusk : *dawn;
        Refuse(later, Named("location", *location) + " and " + Named(dusk != nullptr ? "dusk" : "dawn", later) +
                          " are two schedules: give one");
    }
    if (location != nullptr) {
        s.bySun = true;
        const Location where = Checked(*location, ParseLocation);
        s.latitude = where.latitude;
        s.longitude = where.longitude;
        if (elevations != nullptr) {
            const Elevations e = Checked(*elevations, ParseElevations);
            s.highElevation = e.high;
            s.lowElevation = e.low;
        }
    } else if (dusk != nullptr || dawn != nullptr) {
        if (dusk == nullptr || dawn == nullptr) {
            const Given& one = dusk != nullptr ? *dusk : *dawn;
            Refuse(one, Named(dusk != nullptr ? "dusk" : "dawn", one) + " needs " +
                            Named(dusk != nullptr ? "dawn" : "dusk", one) + " as well");
        }
        if (elevations != nullptr) {
            Refuse(*elevations, Named("elevations", *elevations) + " belongs to a schedule by the sun (location)");
        }
        s.bySun = false;
        s.dusk = Checked(*dusk, [](const std::string& text) { return ParseClockWindow(text, "dusk"); });
        s.dawn = Checked(*dawn, [](const std::string& text) { return ParseClockWindow(text, "dawn"); });
        if (Overlap(s.dusk, s.dawn)) {
            Refuse(*dawn, "dawn " + ClockText(s.dawn) + " overlaps dusk " + ClockText(s.dusk));
        }
    } else {
        throw UsageError(std::string("no schedule: give --location LAT:LON, or --dusk and --dawn") +
                         (config != nullptr ? " (or set them in " + config->name + ")" : ""));
    }

    // By default the day shows each output's own calibration: a panel
    // calibrated to another white keeps it and its full luminance, as
    // without run. A kelvin given for the day forces that white instead.
    s.dayCalibration = true;
    if (const Given* g = find("temperatures")) {
        const TemperaturePair t = Checked(*g, ParseTemperatures);
        s.dayCalibration = t.dayCalibration;
        s.nightCalibration = t.nightCalibration;
        if (!t.dayCalibration) s.dayTemperature = t.day;
        if (!t.nightCalibration) s.nightTemperature = t.night;
    }
    if (const Given* g = find("brightness")) {
        const DayNight b = Checked(*g, ParseBrightnesses);
        s.dayBrightness = b.day;
        s.nightBrightness = b.night;
    }
    if (const Given* g = find("fade")) options.fadeSeconds = Checked(*g, ParseFadeSeconds);
    if (const Given* g = find("at")) {
        options.hasStart = true;
        options.startInstant = Checked(*g, ParseStartInstant);
    }
    if (const Given* g = find("speed")) options.speed = Checked(*g, ParseSpeed);
    if (given.count("output") != 0) {
        for (const Given& g : given["output"]) options.outputs.push_back(Checked(g, ParseOutputName));
    }
    if (given.count("profile") != 0) {
        for (const Given& g : given["profile"]) {
            const ProfileValue value = Checked(g, ParseProfileValue);
            RunProfileOption profile{value.output, value.path};
            for (const RunProfileOption& earlier : options.profiles) {
                if (earlier.output == profile.output) {
                    Refuse(g, "--profile given twice for output '" + profile.output + "'");
                }
            }
            if (!g.folder.empty() && !IsAbsolutePath(profile.path)) profile.path = g.folder + "/" + profile.path;
            options.profiles.push_back(profile);
        }
    }
    if (const Given* g = find("via")) options.via = Checked(*g, [parseVia](const std::string& text) {
        return parseVia(TrimBlanks(text));
    });
    if (options.json && !options.print) throw UsageError("--json needs --print");
    return options;
}

bool ReadRunProfiles(const std::vector<RunProfileOption>& given, std::vector<ProfileOption>* profiles,
                     std::string* why) {
    profiles->clear();
    for (const RunProfileOption& p : given) {
        ProfileOption read;
        read.output = p.output;
        read.path = p.path;
        std::string reason;
        if (!ReadProfileOption(&read, &reason)) {
            *why = "the profile for " + p.output + " cannot be read: " + reason;
            return false;
        }
        profiles->push_back(read);
    }
    return true;
}

}  // namespace ambrel_tool
