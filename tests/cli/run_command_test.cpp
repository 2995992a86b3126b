// ambrel run --print: where the schedule stands at chosen instants, from the
// command line and from the configuration file, and the mistakes of both.
// No display is needed or touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

// The tool's environment for one test: no display, a configuration home of
// its own, UTC unless the test says otherwise.
class RunPrint : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        setenv("TZ", "UTC", 1);
    }

    JsonValue Print(std::vector<std::string> args) {
        args.insert(args.begin(), "run");
        args.push_back("--print");
        args.push_back("--json");
        last = RunTool(args);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        EXPECT_EQ(last.err, "");
        return last.Json();
    }

    TempFolder config, home;
    ToolRun last;
};

TEST_F(RunPrint, BySunAtDayNightDuskAndDawn) {
    const struct {
        const char* at;
        const char* period;
        const char* next0;
        const char* next1;
    } cases[] = {
        {"2026-12-24T11:00:00Z", "day", "dusk", "night"},
        {"2026-12-24T14:45:00Z", "dusk", "night", "dawn"},
        {"2026-12-24T23:00:00Z", "night", "dawn", "day"},
        {"2026-12-25T07:20:00+00:00", "dawn", "day", "dusk"},
    };
    for (const auto& c : cases) {
        const JsonValue doc =
            Print({"--location", "52.52:13.40", "--temperatures", "6500:3400", "--brightness", "1:0.8", "--at", c.at});
        EXPECT_EQ(doc["period"].String(), c.period) << c.at;
        ASSERT_EQ(doc["next"].items.size(), 2u) << c.at;
        EXPECT_EQ(doc["next"][0]["period"].String(), c.next0) << c.at;
        EXPECT_EQ(doc["next"][1]["period"].String(), c.next1) << c.at;
        EXPECT_LT(doc["next"][0]["time"].String(), doc["next"][1]["time"].String());
        EXPECT_GT(doc["next"][0]["time"].String(), doc["time"].String());
        EXPECT_TRUE(doc["error"].IsNull());
        // Linear in elevation between +3 (day) and -6 (night).
        const double e = doc["elevation"].Number();
        const double w = std::fmin(1.0, std::fmax(0.0, (e + 6.0) / 9.0));
        EXPECT_NEAR(doc["temperature"].Number(), 3400.0 + 3100.0 * w, 0.5) << c.at;
        EXPECT_NEAR(doc["brightness"].Number(), 0.8 + 0.2 * w, 1e-3) << c.at;
        const double progress = doc["progress"].Number();
        EXPECT_GE(progress, 0.0);
        EXPECT_LE(progress, 1.0);
        if (std::string(c.period) == "dusk") {
            EXPECT_NEAR(progress, 1.0 - w, 1e-3);
        }
    }
    // Berlin at 11:00 UT on 24 December: the Sun near its winter-solstice noon height.
    const JsonValue noon = Print({"--location", "52.52:13.40", "--at", "2026-12-24T12:00:00+01:00"});
    EXPECT_EQ(noon["time"].String(), "2026-12-24T11:00:00Z");
    EXPECT_NEAR(noon["elevation"].Number(), 90.0 - 52.52 - 23.43, 0.1);
    // By day the outputs' own calibration, unless a kelvin is given.
    EXPECT_TRUE(noon["temperature"].IsNull());
    EXPECT_TRUE(noon["calibration"].Bool());
}

TEST_F(RunPrint, ThePolesMidnightSunAndPolarNight) {
    const JsonValue north = Print({"--location", "90:0", "--at", "2026-06-21T00:00:00Z"});
    EXPECT_EQ(north["period"].String(), "day");
    EXPECT_TRUE(north["calibration"].Bool());
    ASSERT_EQ(north["next"].items.size(), 2u);
    EXPECT_EQ(north["next"][0]["period"].String(), "dusk");
    EXPECT_EQ(north["next"][0]["time"].String().substr(0, 7), "2026-09");
    const JsonValue south = Print({"--location", "-90:0", "--at", "2026-06-21T00:00:00Z"});
    EXPECT_EQ(south["period"].String(), "night");
    EXPECT_EQ(south["temperature"].Number(), 4500.0);
    EXPECT_EQ(south["next"][0]["period"].String(), "dawn");
    // A Sun that never comes down to the night's elevation: day for good.
    const JsonValue never = Print({"--location", "89:0", "--elevations", "-60:-70", "--at", "2026-06-21T00:00:00Z"});
    EXPECT_EQ(never["period"].String(), "day");
    EXPECT_TRUE(never["progress"].IsNull());
    EXPECT_TRUE(never["next"].items.empty());
}

TEST_F(RunPrint, ByTheClockInLocalTime) {
    // Central European time by its POSIX rule, which needs no time zone database.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    const JsonValue dusk = Print({"--dusk", "19:00-20:00", "--dawn", "06:30-07:30", "--temperatures", "6500:3500",
                                  "--at", "2026-12-24T19:15:00+01:00"});
    EXPECT_TRUE(dusk["elevation"].IsNull());
    EXPECT_EQ(dusk["period"].String(), "dusk");
    EXPECT_NEAR(dusk["progress"].Number(), 0.25, 1e-4);
    EXPECT_EQ(dusk["temperature"].Number(), 5750.0);
    EXPECT_EQ(dusk["next"][0]["period"].String(), "night");
    EXPECT_EQ(dusk["time"].String(), "2026-12-24T19:15:00+01:00");
    EXPECT_EQ(dusk["next"][0]["time"].String(), "2026-12-24T20:00:00+01:00");
    EXPECT_EQ(dusk["next"][1]["time"].String(), "2026-12-25T06:30:00+01:00");
    // Summer time: the same local window, an hour earlier in UT.
    const JsonValue summer =
        Print({"--dusk", "19:00-20:00", "--dawn", "06:30-07:30", "--at", "2026-07-01T17:30:00Z"});
    EXPECT_EQ(summer["period"].String(), "dusk");
    EXPECT_NEAR(summer["progress"].Number(), 0.5, 1e-4);
}

TEST_F(RunPrint, AClockWindowAcrossMidnight) {
    const char* window[] = {"--dusk", "23:30-00:30", "--dawn", "05:00-05:10", "--temperatures", "6500:4500"};
    const struct {
        const char* at;
        const char* period;
        double temperature;
    } cases[] = {
        {"2026-12-24T23:00:00Z", "day", 6500},
        {"2026-12-24T23:45:00Z", "dusk", 6000},
        {"2026-12-25T00:15:00Z", "dusk", 5000},
        {"2026-12-25T03:00:00Z", "night", 4500},
        {"2026-12-25T05:05:00Z", "dawn", 5500},
    };
    for (const auto& c : cases) {
        const JsonValue doc =
            Print({window[0], window[1], window[2], window[3], window[4], window[5], "--at", c.at});
        EXPECT_EQ(doc["period"].String(), c.period) << c.at;
        EXPECT_EQ(doc["temperature"].Number(), c.temperature) << c.at;
    }
}

TEST_F(RunPrint, TextSaysTheSame) {
    const ToolRun run = RunTool({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z", "--print"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("time: 2026-12-24T23:00:00Z\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("period: night, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("temperature: 4500 K\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("next: dawn at 2026-12-25T"), std::string::npos) << run.out;
}

// By day the outputs' own calibration unless a kelvin is given, by night 4500 K;
// either half of --temperatures (or of the file's temperatures) may name it.
TEST_F(RunPrint, TheDayIsTheOutputsOwnCalibration) {
    const char* clock[] = {"--dusk", "19:00-20:00", "--dawn", "06:00-07:00"};
    const struct {
        const char* temperatures;  // nullptr: the default
        const char* at;
        bool calibration;
        double temperature;  // NaN: null
        double share;
        const char* line;  // the text's temperature line
    } cases[] = {
        {nullptr, "2026-12-24T12:00:00Z", true, NAN, 1.0, "temperature: the outputs' own calibration\n"},
        {nullptr, "2026-12-24T19:15:00Z", false, 4500, 0.75,
         "temperature: 4500 K, the outputs' own calibration mixed in by 75%\n"},
        {nullptr, "2026-12-24T23:00:00Z", false, 4500, 0.0, "temperature: 4500 K\n"},
        {"6500:calibration", "2026-12-24T23:00:00Z", true, NAN, 1.0, "temperature: the outputs' own calibration\n"},
        {"6500:calibration", "2026-12-24T12:00:00Z", false, 6500, 0.0, "temperature: 6500 K\n"},
        {"6500:calibration", "2026-12-25T06:45:00Z", false, 6500, 0.25,
         "temperature: 6500 K, the outputs' own calibration mixed in by 25%\n"},
        // A kelvin still forces that white by day.
        {"6500:3400", "2026-12-24T12:00:00Z", false, 6500, 0.0, "temperature: 6500 K\n"},
        {" calibration : 3400K", "2026-12-24T12:00:00Z", true, NAN, 1.0, "temperature: the outputs' own calibration\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args(std::begin(clock), std::end(clock));
        if (c.temperatures != nullptr) args.insert(args.end(), {"--temperatures", c.temperatures});
        args.insert(args.end(), {"--at", c.at});
        const std::string label = std::string(c.temperatures != nullptr ? c.temperatures : "default") + " " + c.at;
        const JsonValue doc = Print(args);
        EXPECT_EQ(doc["calibration"].Bool(), c.calibration) << label;
        if (std::isnan(c.temperature)) {
            EXPECT_TRUE(doc["temperature"].IsNull()) << label;
        } else {
            EXPECT_EQ(doc["temperature"].Number(), c.temperature) << label;
        }
        EXPECT_NEAR(doc["calibrationShare"].Number(), c.share, 1e-4) << label;
        args.insert(args.begin(), "run");
        args.push_back("--print");
        const ToolRun text = RunTool(args);
        EXPECT_EQ(text.exitCode, 0) << text.err;
        EXPECT_NE(text.out.find(c.line), std::string::npos) << label << "\n" << text.out;
    }
    // The schedule says which half is the calibration.
    const JsonValue doc = Print({clock[0], clock[1], clock[2], clock[3], "--at", "2026-12-24T12:00:00Z"});
    EXPECT_TRUE(doc["schedule"]["dayTemperature"].IsNull());
    EXPECT_EQ(doc["schedule"]["nightTemperature"].Number(), 4500.0);
    const ToolRun text = RunTool({"run", clock[0], clock[1], clock[2], clock[3], "--at", "2026-12-24T12:00:00Z",
                                  "--print"});
    EXPECT_NE(text.out.find("day: the outputs' own calibration\nnight: 4500 K\n"), std::string::npos) << text.out;
    const JsonValue night =
        Print({clock[0], clock[1], clock[2], clock[3], "--temperatures", "6500:calibration", "--at", "2026-12-24T12:00:00Z"});
    EXPECT_EQ(night["schedule"]["dayTemperature"].Number(), 6500.0);
    EXPECT_TRUE(night["schedule"]["nightTemperature"].IsNull());

    // The same from ambrel.conf, and the command line winning over it.
    config.Write("ambrel/ambrel.conf", "[run]\nlocation = 52.52:13.40\ntemperatures = 6500 : calibration\n");
    EXPECT_TRUE(Print({"--at", "2026-12-24T23:00:00Z"})["calibration"].Bool());
    EXPECT_EQ(Print({"--at", "2026-12-24T12:00:00Z"})["temperature"].Number(), 6500.0);
    EXPECT_TRUE(Print({"--temperatures", "calibration:4500", "--at", "2026-12-24T12:00:00Z"})["calibration"].Bool());
    config.Write("ambrel/ambrel.conf", "[run]\nlocation = 52.52:13.40\ntemperatures = calibration:4000\n");
    EXPECT_TRUE(Print({"--at", "2026-12-24T12:00:00Z"})["calibration"].Bool());
    EXPECT_EQ(Print({"--at", "2026-12-24T23:00:00Z"})["temperature"].Number(), 4000.0);
}

// Times in local time with their offset, across the changes of summer time;
// a clock schedule at the local clock on both sides of them. The expected
// instants worked out with `TZ=... date -d`.
TEST_F(RunPrint, LocalTimesWithTheirOffsetsAcrossSummerTime) {
    const struct {
        const char* zone;
        const char* at;
        const char* time;
        const char* period;
        const char* next0;
        const char* next1;
    } cases[] = {
        // Berlin: summer time from 28 March 2027 01:00Z, to 31 October 01:00Z.
        {"Europe/Berlin", "2027-03-27T12:00:00Z", "2027-03-27T13:00:00+01:00", "day", "dusk at 2027-03-27T19:00:00+01:00",
         "night at 2027-03-27T20:00:00+01:00"},
        {"Europe/Berlin", "2027-03-27T21:00:00Z", "2027-03-27T22:00:00+01:00", "night",
         "dawn at 2027-03-28T06:30:00+02:00", "day at 2027-03-28T07:30:00+02:00"},
        {"Europe/Berlin", "2027-03-28T12:00:00Z", "2027-03-28T14:00:00+02:00", "day", "dusk at 2027-03-28T19:00:00+02:00",
         "night at 2027-03-28T20:00:00+02:00"},
        {"Europe/Berlin", "2027-10-30T21:00:00Z", "2027-10-30T23:00:00+02:00", "night",
         "dawn at 2027-10-31T06:30:00+01:00", "day at 2027-10-31T07:30:00+01:00"},
        {"Europe/Berlin", "2027-10-31T18:30:00Z", "2027-10-31T19:30:00+01:00", "dusk",
         "night at 2027-10-31T20:00:00+01:00", "dawn at 2027-11-01T06:30:00+01:00"},
        // New York: summer time from 14 March 2027 07:00Z, to 7 November 06:00Z.
        {"America/New_York", "2027-03-14T06:30:00Z", "2027-03-14T01:30:00-05:00", "night",
         "dawn at 2027-03-14T06:30:00-04:00", "day at 2027-03-14T07:30:00-04:00"},
        {"America/New_York", "2027-11-07T05:30:00Z", "2027-11-07T01:30:00-04:00", "night",
         "dawn at 2027-11-07T06:30:00-05:00", "day at 2027-11-07T07:30:00-05:00"},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        const std::string label = std::string(c.zone) + " " + c.at;
        const JsonValue doc = Print({"--dusk", "19:00-20:00", "--dawn", "06:30-07:30", "--at", c.at});
        EXPECT_EQ(doc["time"].String(), c.time) << label;
        EXPECT_EQ(doc["period"].String(), c.period) << label;
        ASSERT_EQ(doc["next"].items.size(), 2u) << label;
        EXPECT_EQ(doc["next"][0]["period"].String() + " at " + doc["next"][0]["time"].String(), c.next0) << label;
        EXPECT_EQ(doc["next"][1]["period"].String() + " at " + doc["next"][1]["time"].String(), c.next1) << label;
        const ToolRun text =
            RunTool({"run", "--dusk", "19:00-20:00", "--dawn", "06:30-07:30", "--at", c.at, "--print"});
        EXPECT_NE(text.out.find(std::string("time: ") + c.time + "\n"), std::string::npos) << label << text.out;
        EXPECT_NE(text.out.find(std::string("next: ") + c.next0 + ", " + c.next1 + "\n"), std::string::npos)
            << label << text.out;
    }
    // The hour the clock repeats in October: a dusk inside it is passed once,
    // and the night goes on through the repeat.
    setenv("TZ", "Europe/Berlin", 1);
    const JsonValue repeat =
        Print({"--dusk", "02:15-02:45", "--dawn", "06:00-07:00", "--at", "2027-10-31T02:20:00+01:00"});
    EXPECT_EQ(repeat["time"].String(), "2027-10-31T02:20:00+01:00");
    EXPECT_EQ(repeat["period"].String(), "night");
    EXPECT_EQ(repeat["next"][0]["period"].String() + " at " + repeat["next"][0]["time"].String(),
              "dawn at 2027-10-31T06:00:00+01:00");
    // By the Sun too: New York's dusk on the first day of summer time begins
    // at 3 degrees, some twenty minutes before its sunset at about 19:08 EDT.
    setenv("TZ", "America/New_York", 1);
    const JsonValue sun = Print({"--location", "40.71:-74.01", "--at", "2027-03-14T12:00:00Z"});
    EXPECT_EQ(sun["time"].String(), "2027-03-14T08:00:00-04:00");
    ASSERT_EQ(sun["next"].items.size(), 2u);
    const std::string dusk = sun["next"][0]["time"].String();
    EXPECT_EQ(dusk.substr(0, 14), "2027-03-14T18:") << dusk;
    EXPECT_EQ(dusk.substr(19), "-04:00") << dusk;
}

TEST_F(RunPrint, MistakesOnTheCommandLineExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--print"}, "no schedule"},
        {{"--location", "95:10", "--print"}, "latitude '95' lies outside -90 to 90"},
        {{"--location", "10:-200", "--print"}, "longitude '-200' lies outside -180 to 180"},
        {{"--dusk", "20:00-19:00", "--dawn", "06:00-07:00", "--print"}, "ends before it starts"},
        {{"--dusk", "19:00-21:00", "--dawn", "20:00-22:00", "--print"}, "overlaps"},
        {{"--location", "1:2", "--speed", "0", "--print"}, "speed '0' is not positive"},
        {{"--location", "1:2", "--at", "2026-12-24T23:00:00", "--print"}, "has no zone"},
        {{"--location", "1:2", "--temperatures", "6500:1000", "--print", "--json"}, "night temperature '1000'"},
        {{"--location", "1:2", "--print", "now"}, "unexpected argument 'now'"},
        {{"--location", "1:2", "--config", "/nonexistent/ambrel.conf", "--print"}, "cannot be read"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "run");
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2) << c.reason;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        if (std::find(args.begin(), args.end(), "--json") != args.end()) {
            EXPECT_EQ(run.Json()["error"]["kind"].String(), "usage");
        } else {
            EXPECT_EQ(run.out, "");
        }
    }
}

// Faster than a million the schedule would skip whole periods between steps;
// the refusal comes before any display is opened (DISPLAY names none here,
// which would fail with 1).
TEST_F(RunPrint, TheSpeedIsAtMostAMillion) {
    EXPECT_EQ(Print({"--location", "52.52:13.40", "--speed", "1e6", "--at", "2026-12-24T23:00:00Z"})["period"]
                  .String(),
              "night");
    setenv("DISPLAY", ":9797", 1);
    for (const char* speed : {"1e7", "1000000.5", "1e18", "1e308"}) {
        const ToolRun run = RunTool({"run", "--location", "52.52:13.40", "--speed", speed});
        EXPECT_EQ(run.exitCode, 2) << speed << ": " << run.err;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(std::string("speed '") + speed + "' lies above 1000000"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
    }
    const std::string file = config.At("ambrel/ambrel.conf");
    config.Write("ambrel/ambrel.conf", std::string("[run]\nlocation = 52.52:13.40\nspeed = 1e18\n"));
    const ToolRun inFile = RunTool({"run"});
    EXPECT_EQ(inFile.exitCode, 2) << inFile.err;
    EXPECT_EQ(inFile.err, file + ":3: speed '1e18' lies above 1000000\n");
    unsetenv("DISPLAY");
}

TEST_F(RunPrint, TheConfigurationFileHoldsTheLongOptions) {
    config.Write("ambrel/ambrel.conf",
                 "# where I live\n[run]\nlocation = 52.52:13.40\ntemperatures = 6500:3400\nbrightness = 1:0.75\n");
    const JsonValue night = Print({"--at", "2026-12-24T23:00:00Z"});
    EXPECT_EQ(night["period"].String(), "night");
    EXPECT_EQ(night["temperature"].Number(), 3400.0);
    EXPECT_EQ(night["brightness"].Number(), 0.75);
    // The command line wins, its schedule replacing the file's.
    const JsonValue clock = Print({"--dusk", "22:00-23:00", "--dawn", "06:00-07:00", "--temperatures", "6000:4000",
                                   "--at", "2026-12-24T22:30:00Z"});
    EXPECT_TRUE(clock["elevation"].IsNull());
    EXPECT_EQ(clock["temperature"].Number(), 5000.0);
    EXPECT_NEAR(clock["brightness"].Number(), 0.875, 1e-9);
    // Without XDG_CONFIG_HOME: ~/.config.
    unsetenv("XDG_CONFIG_HOME");
    TempFolder other;
    other.Write(".config/ambrel/ambrel.conf", "[run]\ndusk = 18:00-19:00\ndawn = 06:00-07:00\n");
    setenv("HOME", other.path().c_str(), 1);
    EXPECT_EQ(Print({"--at", "2026-12-24T18:30:00Z"})["period"].String(), "dusk");
    // --config names any file.
    other.Write("elsewhere.conf", "[run]\nlocation = -33.92:18.42\n");
    EXPECT_EQ(Print({"--config", other.At("elsewhere.conf"), "--at", "2026-12-24T12:00:00Z"})["period"].String(), "day");
}

TEST_F(RunPrint, MistakesInTheConfigurationFileNameFileAndLine) {
    const struct {
        const char* text;
        const char* line;  // the whole of standard error after the file's name
    } cases[] = {
        {"[run]\nlocation = 52.52:13.40\ncolour = warm\n", ":3: unknown key 'colour'\n"},
        {"[run]\nlocation = 52.52\n", ":2: location '52.52' is not LAT:LON\n"},
        {"[run]\nlocation 52.52:13.40\n", ":2: 'location 52.52:13.40' is not KEY = VALUE or a [section]\n"},
        {"\n\n[run]\ndusk = 19:00-20:00\ndawn = 19:30-20:30\n", ":5: dawn 19:30-20:30 overlaps dusk 19:00-20:00\n"},
        {"[run]\nlocation = 52.52:13.40\nfade = 1 # seconds\n", ":3: fade '1 # seconds' is not a finite number\n"},
    };
    const std::string file = config.At("ambrel/ambrel.conf");
    for (const auto& c : cases) {
        config.Write("ambrel/ambrel.conf", std::string(c.text));
        const ToolRun run = RunTool({"run", "--print"});
        EXPECT_EQ(run.exitCode, 2) << c.text;
        EXPECT_EQ(run.err, file + c.line);
        EXPECT_EQ(run.out, "");
        const ToolRun json = RunTool({"run", "--print", "--json"});
        EXPECT_EQ(json.exitCode, 2);
        EXPECT_EQ(json.Json()["error"]["message"].String() + "\n", file + c.line);
    }
    // A FIFO in its place is refused, not waited on.
    config.Remove("ambrel/ambrel.conf");
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    const ToolRun fifo = RunTool({"run", "--location", "1:2", "--print"});
    EXPECT_EQ(fifo.exitCode, 2);
    EXPECT_NE(fifo.err.find("not a regular file"), std::string::npos) << fifo.err;
}

}  // namespace
}  // namespace ambrel_cli_test
