// One table of value strings, each given to every place that takes its kind
// of value: set's command line, run's (with --print, so no display is
// needed) and run's configuration file. Each place gives the same verdict and,
// for a mistake, the same message.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

enum class Kind { kTemperature, kDayTemperature, kBrightness, kLocation, kClockWindow, kFade, kSpeed, kInstant, kOutput, kProfile, kVia };

struct ValueCase {
    Kind kind;
    const char* value;
    const char* refusal;  // nullptr: accepted; else what every place's message holds
    // set's message where set alone refuses the value: its KELVIN is one
    // kelvin, the calibration is what reset puts back.
    const char* setRefusal = nullptr;
};

const char kNotKelvin[] = "temperature 'calibration' is not a number of kelvin (1667 to 25000 K)";

const ValueCase kCases[] = {
    {Kind::kTemperature, "3400", nullptr},
    {Kind::kTemperature, "3400K", nullptr},
    {Kind::kTemperature, "3400k", nullptr},
    {Kind::kTemperature, " 3400", nullptr},
    {Kind::kTemperature, "3400 ", nullptr},
    {Kind::kTemperature, "+3400", nullptr},
    {Kind::kTemperature, "3.4e3", nullptr},
    {Kind::kTemperature, "1667", nullptr},
    {Kind::kTemperature, "25000K", nullptr},
    {Kind::kTemperature, "0x d48", "temperature '0x d48' is not a number of kelvin (1667 to 25000 K)"},
    {Kind::kTemperature, "0xd48", "temperature '0xd48' is not a number of kelvin (1667 to 25000 K)"},
    {Kind::kTemperature, "nan", "temperature 'nan' is not a number of kelvin (1667 to 25000 K)"},
    {Kind::kTemperature, "inf", "temperature 'inf' is not a number of kelvin (1667 to 25000 K)"},
    {Kind::kTemperature, "", "temperature '' is not a number of kelvin (1667 to 25000 K)"},
    {Kind::kTemperature, "3400 K", "temperature '3400 K' is not a number of kelvin (1667 to 25000 K)"},
    {Kind::kTemperature, "1e400", "temperature '1e400' lies outside 1667 to 25000 K"},
    {Kind::kTemperature, "1666", "temperature '1666' lies outside 1667 to 25000 K"},
    {Kind::kTemperature, "25001", "temperature '25001' lies outside 1667 to 25000 K"},
    {Kind::kTemperature, "-3400", "temperature '-3400' lies outside 1667 to 25000 K"},
    // The outputs' own calibration, for either half of run's pair.
    {Kind::kTemperature, "calibration", nullptr, kNotKelvin},
    {Kind::kTemperature, " calibration ", nullptr, kNotKelvin},
    {Kind::kTemperature, "calibrated", "temperature 'calibrated' is not a number of kelvin (1667 to 25000 K)"},
    {Kind::kTemperature, "Calibration", "temperature 'Calibration' is not a number of kelvin (1667 to 25000 K)"},
    {Kind::kDayTemperature, "calibration", nullptr, kNotKelvin},
    {Kind::kDayTemperature, "calibration ", nullptr, kNotKelvin},
    {Kind::kDayTemperature, "6500K", nullptr},
    {Kind::kDayTemperature, "calibrationK", "temperature 'calibrationK' is not a number of kelvin (1667 to 25000 K)"},
    {Kind::kDayTemperature, "1000", "temperature '1000' lies outside 1667 to 25000 K"},

    {Kind::kBrightness, "1", nullptr},
    {Kind::kBrightness, "0.1", nullptr},
    {Kind::kBrightness, ".5", nullptr},
    {Kind::kBrightness, "1e0", nullptr},
    {Kind::kBrightness, " 0.5 ", nullptr},
    {Kind::kBrightness, "0.09", "brightness '0.09' lies outside 0.1 to 1"},
    {Kind::kBrightness, "1.5", "brightness '1.5' lies outside 0.1 to 1"},
    {Kind::kBrightness, "nan", "brightness 'nan' is not a finite number"},
    {Kind::kBrightness, "0x1", "brightness '0x1' is not a finite number"},
    {Kind::kBrightness, "", "brightness '' is not a finite number"},

    {Kind::kLocation, "52.52:13.40", nullptr},
    {Kind::kLocation, "52.5 : 13.4", nullptr},
    {Kind::kLocation, "-33.9:18.4", nullptr},
    {Kind::kLocation, "91:0", "latitude '91' lies outside -90 to 90 degrees"},
    {Kind::kLocation, "0:-181", "longitude '-181' lies outside -180 to 180 degrees"},
    {Kind::kLocation, "nan:0", "latitude 'nan' is not a finite number"},
    {Kind::kLocation, "52.52", "location '52.52' is not LAT:LON"},
    {Kind::kLocation, "1:2:3", "location '1:2:3' is not LAT:LON"},

    {Kind::kClockWindow, "19:00-20:00", nullptr},
    {Kind::kClockWindow, "19:00 - 20:00", nullptr},
    {Kind::kClockWindow, "9:30-10:00", nullptr},
    {Kind::kClockWindow, "23:30-00:30", nullptr},
    {Kind::kClockWindow, "24:00-01:00", "dusk start '24:00' is not a time HH:MM from 00:00 to 23:59"},
    {Kind::kClockWindow, "7pm-8pm", "dusk start '7pm' is not a time HH:MM from 00:00 to 23:59"},
    {Kind::kClockWindow, "19:00", "dusk '19:00' is not HH:MM-HH:MM"},
    {Kind::kClockWindow, "20:00-20:00", "dusk '20:00-20:00' ends when it starts"},
    {Kind::kClockWindow, "20:00-19:00", "dusk '20:00-19:00' ends before it starts"},

    {Kind::kFade, "0", nullptr},
    {Kind::kFade, "60", nullptr},
    {Kind::kFade, " 2.5", nullptr},
    {Kind::kFade, "60.5", "fade '60.5' lies outside 0 to 60 seconds"},
    {Kind::kFade, "-1", "fade '-1' lies outside 0 to 60 seconds"},
    {Kind::kFade, "2s", "fade '2s' is not a finite number"},
    {Kind::kFade, "", "fade '' is not a finite number"},

    {Kind::kSpeed, "1e6", nullptr},
    {Kind::kSpeed, "0.5", nullptr},
    {Kind::kSpeed, "0", "speed '0' is not positive"},
    {Kind::kSpeed, "1e7", "speed '1e7' lies above 1000000"},
    {Kind::kSpeed, "inf", "speed 'inf' is not a finite number"},

    {Kind::kInstant, "2026-12-24T23:00:00Z", nullptr},
    {Kind::kInstant, " 2026-12-24T23:00+01:00", nullptr},
    {Kind::kInstant, "2026-12-24T23:00:00", "at '2026-12-24T23:00:00' has no zone"},
    {Kind::kInstant, "", "at '' is not YYYY-MM-DDTHH:MM[:SS] with a zone"},

    {Kind::kOutput, "DP-1", nullptr},
    {Kind::kOutput, "A=B", nullptr},
    {Kind::kOutput, "", "an output needs a name"},
    {Kind::kOutput, " ", "an output needs a name"},

    {Kind::kProfile, "DP-1=panel.icc", nullptr},
    {Kind::kProfile, "DP-1 = panel.icc", nullptr},
    {Kind::kProfile, "panel.icc", "--profile takes NAME=FILE (an output's name and a profile file), not 'panel.icc'"},
    {Kind::kProfile, "=panel.icc", "--profile takes NAME=FILE (an output's name and a profile file), not '=panel.icc'"},
    {Kind::kProfile, "DP-1=", "--profile takes NAME=FILE (an output's name and a profile file), not 'DP-1='"},

    {Kind::kVia, "randr", nullptr},
    {Kind::kVia, "auto", nullptr},
    {Kind::kVia, "xrandr", "--via takes randr, colord or auto, not 'xrandr'"},
    {Kind::kVia, "", "--via takes randr, colord or auto, not ''"},
    {Kind::kVia, " randr ", nullptr},
    {Kind::kVia, " xrandr", "--via takes randr, colord or auto, not 'xrandr'"},
};

// A kind's places: set's arguments (none: set takes no such value, or its
// output and profile values are read elsewhere), run's option and the
// configuration file's key. run's pairs carry the value as their second part.
struct Places {
    std::vector<std::string> set;
    std::vector<std::string> runArgs;
    std::string configLine;  // line 2 of the file
};

Places PlacesOf(const ValueCase& c) {
    const std::string v = c.value;
    switch (c.kind) {
        case Kind::kTemperature:
            return {{"set", v}, {"--temperatures", "6500:" + v}, "temperatures = 6500:" + v};
        case Kind::kDayTemperature:
            return {{"set", v}, {"--temperatures", v + ":4500"}, "temperatures = " + v + ":4500"};
        case Kind::kBrightness:
            return {{"set", "3400", "--brightness", v}, {"--brightness", v}, "brightness = " + v};
        case Kind::kLocation:
            return {{}, {"--location", v}, "location = " + v};
        case Kind::kClockWindow:
            return {{}, {"--dusk", v, "--dawn", "06:00-07:00"}, "dusk = " + v + "\ndawn = 06:00-07:00"};
        case Kind::kFade:
            return {{}, {"--fade", v}, "fade = " + v};
        case Kind::kSpeed:
            return {{}, {"--speed", v}, "speed = " + v};
        case Kind::kInstant:
            return {{}, {"--at", v}, "at = " + v};
        case Kind::kOutput:
            return {{"set", "3400", "--output", v}, {"--output", v}, "output = " + v};
        case Kind::kProfile:
            return {{"set", "3400", "--profile", v}, {"--profile", v}, "profile = " + v};
        case Kind::kVia:
            return {{"set", "3400", "--via", v}, {"--via", v}, "via = " + v};
    }
    return {};
}

bool IsSchedule(Kind kind) { return kind == Kind::kLocation || kind == Kind::kClockWindow; }

// The message of a usage error on the command line, without main's frame.
std::string CommandLineMessage(const ToolRun& run, const std::string& command) {
    const std::string head = "ambrel " + command + ": ";
    const std::string tail = " (see 'ambrel " + command + " --help')\n";
    if (run.err.rfind(head, 0) != 0 || run.err.size() < head.size() + tail.size() ||
        run.err.compare(run.err.size() - tail.size(), tail.size(), tail) != 0) {
        return "(not one usage line: " + run.err + ")";
    }
    return run.err.substr(head.size(), run.err.size() - head.size() - tail.size());
}

class ValueForms : public ::testing::Test {
protected:
    void SetUp() override {
        // set reaches for the display only once its values are accepted: with
        // none it then fails with 1, never 2.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_CONFIG_HOME", home.At("config").c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        setenv("TZ", "UTC", 1);
    }
    TempFolder home;
};

TEST_F(ValueForms, EveryPlaceGivesAValueTheSameVerdictAndMessage) {
    const std::string file = home.At("ambrel.conf");
    for (const ValueCase& c : kCases) {
        const Places places = PlacesOf(c);
        const std::string label = "'" + std::string(c.value) + "' via " + places.runArgs[0];

        std::string setMessage;
        if (!places.set.empty()) {
            const ToolRun set = RunTool(places.set);
            const char* setRefusal = c.setRefusal != nullptr ? c.setRefusal : c.refusal;
            EXPECT_EQ(set.exitCode, setRefusal == nullptr ? 1 : 2) << label << ": " << set.err;
            if (setRefusal != nullptr) {
                setMessage = CommandLineMessage(set, "set");
                EXPECT_NE(setMessage.find(setRefusal), std::string::npos) << label << ": " << set.err;
            }
        }

        std::vector<std::string> args = {"run"};
        if (!IsSchedule(c.kind)) args.insert(args.end(), {"--location", "52.52:13.40"});
        args.insert(args.end(), places.runArgs.begin(), places.runArgs.end());
        if (c.kind != Kind::kInstant) args.insert(args.end(), {"--at", "2026-12-24T23:00:00Z"});
        args.push_back("--print");
        const ToolRun run = RunTool(args);

        std::string config = "[run]\n" + places.configLine + "\n";
        if (!IsSchedule(c.kind)) config += "location = 52.52:13.40\n";
        home.Write("ambrel.conf", config);
        std::vector<std::string> fromFile = {"run", "--print", "--config", file};
        if (c.kind != Kind::kInstant) fromFile.insert(fromFile.end(), {"--at", "2026-12-24T23:00:00Z"});
        const ToolRun configured = RunTool(fromFile);

        if (c.refusal == nullptr) {
            EXPECT_EQ(run.exitCode, 0) << label << ": " << run.err;
            EXPECT_EQ(configured.exitCode, 0) << label << " in the file: " << configured.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, 2) << label;
        EXPECT_EQ(run.out, "") << label;
        const std::string message = CommandLineMessage(run, "run");
        EXPECT_NE(message.find(c.refusal), std::string::npos) << label << ": " << run.err;
        // set's message, or run's naming which of a pair ("night temperature
        // ...", which also offers the calibration where set offers a kelvin).
        if (!setMessage.empty()) {
            const bool same = message == setMessage;
            const bool ofAPair = (message.rfind("night " + setMessage, 0) == 0 ||
                                  message.rfind("day " + setMessage, 0) == 0);
            EXPECT_TRUE(same || ofAPair) << message << " / " << setMessage;
        }
        EXPECT_EQ(configured.exitCode, 2) << label << " in the file";
        EXPECT_EQ(configured.err, file + ":2: " + message + "\n") << label;
    }
}

}  // namespace
}  // namespace ambrel_cli_test
