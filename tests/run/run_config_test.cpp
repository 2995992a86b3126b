// The configuration file's syntax, and its values merged with the command
// line's: the keys, the mistakes and the line each mistake names.
#include <gtest/gtest.h>

#include "cli/command_line.h"
#include "route/route_choice.h"
#include "run/run_config.h"
#include "run/run_options.h"

namespace ambrel_tool {
namespace {

TEST(RunConfig, ReadsTheRunSectionsKeysInOrder) {
    const std::string text =
        "\xEF\xBB\xBF# ambrel\n"
        "; another comment\n"
        "\n"
        "[run]\r\n"
        "  location = 52.52:13.40  \n"
        "temperatures=6500:3400\n"
        "output = DP-1\n"
        "output = HDMI-1\n"
        "profile = HDMI-1 = hdmi.icc\n";
    std::vector<ConfigEntry> entries;
    ConfigError error;
    ASSERT_TRUE(ParseRunConfig(text, RunConfigKeys(), &entries, &error)) << error.line << ": " << error.message;
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].key, "location");
    EXPECT_EQ(entries[0].value, "52.52:13.40");
    EXPECT_EQ(entries[0].line, 5);
    EXPECT_EQ(entries[1].value, "6500:3400");
    EXPECT_EQ(entries[3].value, "HDMI-1");
    // The first '=' splits; the rest belongs to the value.
    EXPECT_EQ(entries[4].value, "HDMI-1 = hdmi.icc");
}

TEST(RunConfig, MistakesNameTheirLine) {
    const struct {
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"[run]\nlocation 52:13\n", 2, "is not KEY = VALUE"},
        {"[run]\ncolour = warm\n", 2, "unknown key 'colour'"},
        {"location = 52:13\n[run]\n", 1, "outside the [run] section"},
        {"[run]\n[set]\n", 2, "unknown section [set]"},
        {"[run\n", 1, "is not a [section]"},
        {"[run]\nfade = 1\nfade = 2\n", 3, "'fade' given twice"},
        {"[run]\n= 3\n", 2, "a value without a key"},
        {"[run]\nconfig = other.conf\n", 2, "unknown key 'config'"},
        {"[run]\nprint = yes\n", 2, "unknown key 'print'"},
        {"[run]\n" + std::string(5000, '#') + "\n", 2, "longer than 4096"},
        {std::string("[run]\nfade = 1\0\n", 15), 2, "NUL"},
    };
    for (const auto& c : cases) {
        std::vector<ConfigEntry> entries;
        ConfigError error;
        EXPECT_FALSE(ParseRunConfig(c.text, RunConfigKeys(), &entries, &error)) << c.message;
        EXPECT_EQ(error.line, c.line) << c.message;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

// argv for ParseCommandLine, the command's name first.
struct Args {
    explicit Args(std::vector<std::string> words) : words_(std::move(words)) {
        words_.insert(words_.begin(), "run");
        for (std::string& w : words_) pointers_.push_back(w.data());
    }
    CommandLine Line() {
        return ParseCommandLine(static_cast<int>(pointers_.size()), pointers_.data(), 1, RunOptionSpecs());
    }
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

RunConfigFile File(const std::string& text) {
    RunConfigFile file;
    file.name = "/home/u/.config/ambrel/ambrel.conf";
    file.folder = "/home/u/.config/ambrel";
    ConfigError error;
    EXPECT_TRUE(ParseRunConfig(text, RunConfigKeys(), &file.entries, &error)) << error.message;
    return file;
}

// The routes' own parser of --via stays with the routes; this stand-in
// knows one word, enough to see where a via value goes and how its mistake
// is reported.
ViaChoice RandrOnly(const std::string& text) {
    if (text != "randr") throw UsageError("--via takes randr here, not '" + text + "'");
    return ViaChoice::kRandr;
}

RunOptions Resolve(const CommandLine& line, const RunConfigFile* file) {
    return ResolveRunOptions(line, file, RandrOnly);
}

TEST(RunOptions, TheFileFillsInAndTheCommandLineWins) {
    const RunConfigFile file = File(
        "[run]\nlocation = 52.52:13.40\nelevations = 6:-4\ntemperatures = 6500K:3400k\nbrightness = 0.9\n"
        "fade = 5\noutput = DP-1\nprofile = DP-1=panel.icc\nprofile = HDMI-1=/srv/tv.icc\n");
    Args fileOnly({});
    const RunOptions a = Resolve(fileOnly.Line(), &file);
    EXPECT_TRUE(a.schedule.bySun);
    EXPECT_EQ(a.schedule.latitude, 52.52);
    EXPECT_EQ(a.schedule.longitude, 13.40);
    EXPECT_EQ(a.schedule.highElevation, 6.0);
    EXPECT_EQ(a.schedule.lowElevation, -4.0);
    EXPECT_EQ(a.schedule.nightTemperature, 3400.0);
    EXPECT_EQ(a.schedule.dayBrightness, 0.9);
    EXPECT_EQ(a.schedule.nightBrightness, 0.9);
    EXPECT_EQ(a.fadeSeconds, 5.0);
    ASSERT_EQ(a.outputs.size(), 1u);
    ASSERT_EQ(a.profiles.size(), 2u);
    // A relative profile path is the configuration folder's.
    EXPECT_EQ(a.profiles[0].path, "/home/u/.config/ambrel/panel.icc");
    EXPECT_EQ(a.profiles[1].path, "/srv/tv.icc");

    Args overriding({"--dusk", "19:00-20:00", "--dawn", "06:30-07:30", "--fade", "0", "--output", "A", "--output",
                     "B", "--temperatures", "5000:3000"});
    const RunOptions b = Resolve(overriding.Line(), &file);
    // The command line's schedule replaces the file's, elevations and all.
    EXPECT_FALSE(b.schedule.bySun);
    EXPECT_EQ(b.schedule.dusk.start, 19 * 60);
    EXPECT_EQ(b.schedule.dawn.end, 7 * 60 + 30);
    EXPECT_EQ(b.fadeSeconds, 0.0);
    EXPECT_EQ(b.outputs, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(b.schedule.dayTemperature, 5000.0);
    EXPECT_EQ(b.schedule.dayBrightness, 0.9);  // from the file still
    EXPECT_EQ(b.via, ViaChoice::kAuto);
}

TEST(RunOptions, ViaFromTheFileOrTheCommandLine) {
    const RunConfigFile file = File("[run]\nlocation = 1:2\nvia =  randr \n");
    Args none({});
    EXPECT_EQ(Resolve(none.Line(), &file).via, ViaChoice::kRandr);
    const RunConfigFile wrong = File("[run]\nlocation = 1:2\nvia = xrandr\n");
    try {
        Resolve(none.Line(), &wrong);
        ADD_FAILURE() << "via = xrandr accepted";
    } catch (const ConfigFileError& e) {
        EXPECT_EQ(std::string(e.what()), file.name + ":3: --via takes randr here, not 'xrandr'");
    }
    // The command line wins.
    Args given({"--via", "randr"});
    EXPECT_EQ(Resolve(given.Line(), &wrong).via, ViaChoice::kRandr);
}

TEST(RunOptions, BadValuesInTheFileNameTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[run]\nlocation = 91:0\n", "ambrel.conf:2: latitude '91' lies outside -90 to 90 degrees"},
        {"[run]\nlocation = 0:181\n", "ambrel.conf:2: longitude '181' lies outside -180 to 180 degrees"},
        {"[run]\nlocation = north\n", "ambrel.conf:2: location 'north' is not LAT:LON"},
        {"[run]\nlocation = 1:2\nelevations = -6:3\n", "ambrel.conf:3: elevations '-6:3': HIGH (day) must lie above"},
        {"[run]\nlocation = 1:2\ntemperatures = 6500\n", "ambrel.conf:3: temperatures '6500' is not DAY:NIGHT"},
        {"[run]\nlocation = 1:2\ntemperatures = 6500:1000\n", "ambrel.conf:3: night temperature '1000' lies outside"},
        {"[run]\nlocation = 1:2\nbrightness = 1:0\n", "ambrel.conf:3: night brightness '0' lies outside 0.1 to 1"},
        {"[run]\nlocation = 1:2\nfade = -1\n", "ambrel.conf:3: fade '-1' lies outside 0 to 60 seconds"},
        {"[run]\nlocation = 1:2\nspeed = 0\n", "ambrel.conf:3: speed '0' is not positive"},
        {"[run]\nlocation = 1:2\nat = 2026-12-24T23:00\n", "ambrel.conf:3: at '2026-12-24T23:00' has no zone"},
        {"[run]\nlocation = 1:2\nprofile = panel.icc\n", "ambrel.conf:3: --profile takes NAME=FILE (an output's name and a profile file), not 'panel.icc'"},
        {"[run]\ndusk = 20:00-19:00\ndawn = 06:00-07:00\n", "ambrel.conf:2: dusk '20:00-19:00' ends before it starts"},
        {"[run]\ndusk = 20:00-20:00\ndawn = 06:00-07:00\n", "ambrel.conf:2: dusk '20:00-20:00' ends when it starts"},
        {"[run]\ndusk = 19:00-21:00\ndawn = 20:30-22:00\n", "ambrel.conf:3: dawn 20:30-22:00 overlaps dusk"},
        {"[run]\ndusk = 25:00-26:00\ndawn = 06:00-07:00\n", "ambrel.conf:2: dusk start '25:00' is not a time"},
        {"[run]\ndusk = 19:00-20:00\n", "ambrel.conf:2: 'dusk' needs 'dawn' as well"},
        {"[run]\nlocation = 1:2\ndusk = 19:00-20:00\ndawn = 06:00-07:00\n", "ambrel.conf:3: 'location' and 'dusk'"},
        {"[run]\ndusk = 19:00-20:00\ndawn = 06:00-07:00\nelevations = 3:-6\n", "ambrel.conf:4: 'elevations' belongs"},
    };
    for (const auto& c : cases) {
        RunConfigFile file = File(c.text);
        file.name = "ambrel.conf";
        Args none({});
        try {
            Resolve(none.Line(), &file);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ConfigFileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(RunOptions, BadValuesOnTheCommandLineAreUsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no schedule"},
        {{"--location", "-91:0"}, "latitude '-91' lies outside -90 to 90"},
        {{"--location", "0:-180.5"}, "longitude '-180.5' lies outside"},
        {{"--location", "nan:0"}, "is not a finite number"},
        {{"--dusk", "19:00-20:00"}, "--dusk needs --dawn as well"},
        {{"--dusk", "19:00-18:00", "--dawn", "06:00-07:00"}, "ends before it starts"},
        {{"--dusk", "19:00-20:00", "--dawn", "19:30-21:00"}, "overlaps dusk"},
        {{"--dusk", "7pm-8pm", "--dawn", "06:00-07:00"}, "is not a time HH:MM"},
        {{"--location", "1:2", "--speed", "-3"}, "speed '-3' is not positive"},
        {{"--location", "1:2", "--at", "2026-12-24T23:00:00"}, "has no zone"},
        {{"--location", "1:2", "--at", "2026-02-30T23:00:00Z"}, "is not a date and time of the calendar"},
        {{"--location", "1:2", "--json"}, "--json needs --print"},
        {{"--location", "1:2", "--temperatures", ":3000"}, "day temperature '' is not a number of kelvin"},
        {{"--location", "1:2", "--profile", "A=a.icc", "--profile", "A=b.icc"}, "--profile given twice for output 'A'"},
    };
    for (const auto& c : cases) {
        Args args(c.args);
        try {
            Resolve(args.Line(), nullptr);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace ambrel_tool
