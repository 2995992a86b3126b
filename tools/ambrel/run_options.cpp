#include "run_options.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "colorimetry/calibration_resample.h"
#include "colorimetry/kelvin_white.h"
#include "schedule_clock.h"

namespace ambrel_tool {
namespace {

// The temperatures and brightness a ramp is computed for, as `set` takes them.
constexpr double kLowestKelvin = ambrel::kKelvinWhiteLowest;
constexpr double kHighestKelvin = ambrel::kKelvinWhiteHighest;
constexpr double kLowestBrightness = ambrel::kLowestBrightness;
// A window across midnight is at most this long; a longer one is a window
// written the wrong way round.
constexpr int kLongestWindow = 12 * 60;

// One value and where it came from: "" for the command line, else "FILE:LINE".
struct Given {
    std::string value;
    std::string where;
    std::string folder;  // the configuration file's folder
};

using GivenMap = std::map<std::string, std::vector<Given>>;

// A mistake in one value, before it is known where the value came from.
struct Mistake : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Refuse(const Given& given, const std::string& message) {
    if (given.where.empty()) throw UsageError(message);
    throw ConfigFileError(given.where + ": " + message);
}

// The option as the user wrote it: "--dusk" on the command line, "dusk" in the file.
std::string Named(const std::string& key, const Given& given) {
    return given.where.empty() ? "--" + key : "'" + key + "'";
}

double Number(const std::string& text, const std::string& what) {
    try {
        return ParseNumber(text, what.c_str());
    } catch (const UsageError& e) {
        throw Mistake(e.what());
    }
}

// "A:B", both parts present.
void SplitPair(const std::string& text, char separator, const std::string& what, const std::string& shape,
               std::string* first, std::string* second) {
    const size_t at = text.find(separator);
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos || at == 0 ||
        at + 1 == text.size()) {
        throw Mistake(what + " '" + text + "' is not " + shape);
    }
    *first = text.substr(0, at);
    *second = text.substr(at + 1);
}

double InRange(double value, double lowest, double highest, const std::string& what, const std::string& unit) {
    if (value < lowest || value > highest) {
        char range[80];
        std::snprintf(range, sizeof range, " lies outside %g to %g%s", lowest, highest, unit.c_str());
        char shown[40];
        std::snprintf(shown, sizeof shown, "%g", value);
        throw Mistake(what + " " + shown + range);
    }
    return value;
}

double Kelvin(std::string text, const std::string& what) {
    const std::string original = text;
    if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) text.pop_back();
    if (text.empty()) throw Mistake(what + " '" + original + "' is not a finite number");
    return InRange(Number(text, what + " temperature"), kLowestKelvin, kHighestKelvin, what + " temperature", " K");
}

// "HH:MM", 00:00 to 23:59, as minutes after midnight.
int ClockTime(const std::string& text, const std::string& what) {
    const size_t colon = text.find(':');
    bool ok = colon != std::string::npos && (colon == 1 || colon == 2) && text.size() == colon + 3;
    int hours = 0, minutes = 0;
    for (size_t i = 0; ok && i < text.size(); ++i) {
        if (i == colon) continue;
        ok = text[i] >= '0' && text[i] <= '9';
    }
    if (ok) {
        hours = std::stoi(text.substr(0, colon));
        minutes = std::stoi(text.substr(colon + 1));
        ok = hours <= 23 && minutes <= 59;
    }
    if (!ok) throw Mistake(what + " '" + text + "' is not a time HH:MM from 00:00 to 23:59");
    return hours * 60 + minutes;
}

std::string ClockText(const ClockWindow& window) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d-%02d:%02d", window.start / 60, window.start % 60, window.end / 60,
                  window.end % 60);
    return text;
}

ClockWindow Window(const std::string& text, const std::string& what) {
    std::string from, to;
    SplitPair(text, '-', what, "HH:MM-HH:MM", &from, &to);
    ClockWindow window{ClockTime(from, what + " start"), ClockTime(to, what + " end")};
    const int length = WindowLength(window);
    if (length == 0) throw Mistake(what + " " + text + " ends when it starts");
    if (length > kLongestWindow) {
        throw Mistake(what + " " + text + " ends before it starts (a window across midnight is at most 12 hours)");
    }
    return window;
}

bool Overlap(const ClockWindow& a, const ClockWindow& b) {
    return WindowLength({a.start, b.start}) < WindowLength(a) || WindowLength({b.start, a.start}) < WindowLength(b);
}

// Runs a check on a value and reports its mistake where the value was given.
template <typename Check>
auto Checked(const Given& given, Check check) -> decltype(check(given.value)) {
    try {
        return check(given.value);
    } catch (const Mistake& m) {
        Refuse(given, m.what());
    }
}

}  // namespace

const std::vector<OptionSpec>& RunOptionSpecs() {
    static const std::vector<OptionSpec> specs = {
        {"--location", true},     {"--elevations", true}, {"--dusk", true},          {"--dawn", true},
        {"--temperatures", true}, {"--brightness", true}, {"--fade", true},          {"--at", true},
        {"--speed", true},        {"--output", true, true}, {"--profile", true, true}, {"--config", true},
        {"--print", false},       {"--json", false},
    };
    return specs;
}

const std::vector<ConfigKey>& RunConfigKeys() {
    static const std::vector<ConfigKey> keys = {
        {"location", false}, {"elevations", false}, {"dusk", false},  {"dawn", false},
        {"temperatures", false}, {"brightness", false}, {"fade", false}, {"at", false},
        {"speed", false},    {"output", true},      {"profile", true},
    };
    return keys;
}

RunOptions ResolveRunOptions(const CommandLine& line, const RunConfigFile* config) {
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
        Checked(*location, [&s](const std::string& text) {
            std::string lat, lon;
            SplitPair(text, ':', "location", "LAT:LON", &lat, &lon);
            s.latitude = InRange(Number(lat, "latitude"), -90.0, 90.0, "latitude", " degrees");
            s.longitude = InRange(Number(lon, "longitude"), -180.0, 180.0, "longitude", " degrees");
        });
        if (elevations != nullptr) {
            Checked(*elevations, [&s](const std::string& text) {
                std::string high, low;
                SplitPair(text, ':', "elevations", "HIGH:LOW", &high, &low);
                s.highElevation = InRange(Number(high, "elevation"), -90.0, 90.0, "elevation", " degrees");
                s.lowElevation = InRange(Number(low, "elevation"), -90.0, 90.0, "elevation", " degrees");
                if (!(s.highElevation > s.lowElevation)) {
                    throw Mistake("elevations " + text + ": HIGH (day) must lie above LOW (night)");
                }
            });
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
        s.dusk = Checked(*dusk, [](const std::string& text) { return Window(text, "dusk"); });
        s.dawn = Checked(*dawn, [](const std::string& text) { return Window(text, "dawn"); });
        if (Overlap(s.dusk, s.dawn)) {
            Refuse(*dawn, "dawn " + ClockText(s.dawn) + " overlaps dusk " + ClockText(s.dusk));
        }
    } else {
        throw UsageError(std::string("no schedule: give --location LAT:LON, or --dusk and --dawn") +
                         (config != nullptr ? " (or set them in " + config->name + ")" : ""));
    }

    if (const Given* g = find("temperatures")) {
        Checked(*g, [&s](const std::string& text) {
            std::string day, night;
            SplitPair(text, ':', "temperatures", "DAY:NIGHT", &day, &night);
            s.dayTemperature = Kelvin(day, "day");
            s.nightTemperature = Kelvin(night, "night");
        });
    }
    if (const Given* g = find("brightness")) {
        Checked(*g, [&s](const std::string& text) {
            // One value stands for both.
            std::string day = text, night = text;
            if (text.find(':') != std::string::npos) SplitPair(text, ':', "brightness", "DAY:NIGHT", &day, &night);
            s.dayBrightness = InRange(Number(day, "day brightness"), kLowestBrightness, 1.0, "day brightness", "");
            s.nightBrightness =
                InRange(Number(night, "night brightness"), kLowestBrightness, 1.0, "night brightness", "");
        });
    }
    if (const Given* g = find("fade")) {
        options.fadeSeconds = Checked(*g, [](const std::string& text) {
            return InRange(Number(text, "fade"), 0.0, kLongestFade, "fade", " seconds");
        });
    }
    if (const Given* g = find("at")) {
        options.hasStart = true;
        options.startInstant = Checked(*g, [](const std::string& text) {
            double instant = 0.0;
            std::string why;
            if (!ParseInstant(text, &instant, &why)) throw Mistake("at '" + text + "' " + why);
            return instant;
        });
    }
    if (const Given* g = find("speed")) {
        options.speed = Checked(*g, [](const std::string& text) {
            const double speed = Number(text, "speed");
            if (!(speed > 0.0)) throw Mistake("speed '" + text + "' is not positive");
            if (speed > kFastestSpeed) {
                char highest[32];
                std::snprintf(highest, sizeof highest, "%.0f", kFastestSpeed);
                throw Mistake("speed '" + text + "' lies above " + highest);
            }
            return speed;
        });
    }
    if (given.count("output") != 0) {
        for (const Given& g : given["output"]) {
            if (g.value.empty()) Refuse(g, "an output needs a name");
            options.outputs.push_back(g.value);
        }
    }
    if (given.count("profile") != 0) {
        for (const Given& g : given["profile"]) {
            const size_t equals = g.value.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == g.value.size()) {
                Refuse(g, "profile '" + g.value + "' is not NAME=FILE");
            }
            RunProfileOption profile{g.value.substr(0, equals), g.value.substr(equals + 1)};
            for (const RunProfileOption& earlier : options.profiles) {
                if (earlier.output == profile.output) {
                    Refuse(g, "profile given twice for output '" + profile.output + "'");
                }
            }
            if (!g.folder.empty() && profile.path[0] != '/') profile.path = g.folder + "/" + profile.path;
            options.profiles.push_back(profile);
        }
    }
    if (options.json && !options.print) throw UsageError("--json needs --print");
    return options;
}

}  // namespace ambrel_tool
