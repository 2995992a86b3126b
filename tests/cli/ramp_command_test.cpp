// ambrel ramp end to end: each way of computing a ramp, its refusals and CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "support/icc_writer.h"
#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

int Entry(const JsonValue& ramp, const char* plane, int i) {
    return static_cast<int>(ramp[plane][static_cast<size_t>(i)].Number());
}

struct RampCase {
    std::vector<std::string> args;
    const char* plane;
    int level;
    int sourceLevel;  // on the identity baseRamp, entry = sourceLevel x 256
};

// The brightened ramps reach the top entry early: the levels that clip are
// counted (command 3's red reaches it at 243, blue never; command 4 at 232).
TEST(CliRamp, BoostedRampsSayHowManyLevelsClip) {
    const struct {
        const char* operation;
        int red, green, blue;
    } cases[] = {{"--boost-warm", 13, 12, 0}, {"--boost-neutral", 24, 24, 24}, {"--strength", 0, 0, 0}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"ramp", c.operation};
        if (std::string(c.operation) == "--strength") args.push_back("0.6");
        const ToolRun text = RunTool(args);
        args.push_back("--json");
        const JsonValue doc = RunTool(args).Json();
        EXPECT_EQ(doc["clippedLevels"]["red"].Number(), c.red) << c.operation;
        EXPECT_EQ(doc["clippedLevels"]["green"].Number(), c.green) << c.operation;
        EXPECT_EQ(doc["clippedLevels"]["blue"].Number(), c.blue) << c.operation;
        EXPECT_EQ(text.out.find("highlights clip") != std::string::npos, c.red + c.green + c.blue > 0)
            << text.out;
    }
    EXPECT_NE(RunTool({"ramp", "--boost-neutral"}).out.find(
                  "highlights clip: the top 24 input levels of red, 24 of green and 24 of blue"),
              std::string::npos);
}

// --as-sent shows what the driver path keeps: each entry's high byte.
TEST(CliRamp, AsSentShowsTheHighBytesTheDriverPathSends) {
    // A 'vcgt' whose entries have low bytes, unlike the identity ramp's.
    TempFolder folder;
    const std::string profile = folder.At("panel.icm");
    ambrel_test::WriteFile(profile, ambrel_test::MakerProfileBytes());
    const JsonValue doc = RunTool({"ramp", profile, "--strength", "0.7", "--as-sent", "--json"}).Json();
    EXPECT_TRUE(doc["asSent"].Bool());
    bool lowBytes = false;
    for (const char* plane : {"red", "green", "blue"}) {
        for (int i = 0; i < 256; ++i) {
            const int computed = Entry(doc["outputRamp"], plane, i);
            ASSERT_EQ(Entry(doc["sentRamp"], plane, i), computed & 0xFF00) << plane << i;
            lowBytes = lowBytes || (computed & 0xFF) != 0;
        }
    }
    EXPECT_TRUE(lowBytes);  // the case shows a difference
    EXPECT_NE(RunTool({"ramp", "--strength", "0.7"}).out.find("--as-sent shows those"), std::string::npos);
    const ToolRun csv = RunTool({"ramp", profile, "--preset", "mild", "--as-sent", "--csv"});
    std::istringstream lines(csv.out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        int level, r, g, b;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%d,%d", &level, &r, &g, &b), 4) << line;
        EXPECT_EQ(r & 0xFF, 0) << line;
        EXPECT_EQ(b & 0xFF, 0) << line;
    }
}

TEST(CliRamp, EachOperationResamplesTheDefaultBaseRamp) {
    const RampCase cases[] = {
        {{"--strength", "0.75"}, "blue", 250, 234},
        {{"--strength", "0.75"}, "blue", 253, 237},
        {{"--strength", "0.75"}, "blue", 255, 238},
        {{"--strength", "1.0"}, "green", 200, 200},
        {{"--boost-warm"}, "red", 240, 252},
        {{"--boost-warm"}, "red", 243, 255},
        {{"--boost-warm"}, "blue", 250, 211},
        {{"--boost-neutral"}, "green", 228, 251},
        {{"--boost-neutral"}, "green", 231, 254},
        {{"--boost-neutral"}, "red", 232, 255},
    };
    for (const RampCase& c : cases) {
        std::vector<std::string> args = {"ramp", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << c.args[0] << ": " << run.err;
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["result"].Number(), 0);
        EXPECT_EQ(Entry(doc["outputRamp"], c.plane, c.level), c.sourceLevel * 256)
            << c.args[0] << " " << c.plane << "[" << c.level << "]";
        EXPECT_EQ(Entry(doc["baseRamp"], c.plane, 255), 65280);
    }
}

TEST(CliRamp, AFiniteStrengthOutsideTheRangeIsRefusedAndANonNumberIsAUsageError) {
    const struct {
        const char* strength;
        int exitCode;
        const char* words;
    } cases[] = {
        {"0.4999", 1, "0.5..1.5"}, {"1.5001", 1, "0.5..1.5"}, {"1e308", 1, "0.5..1.5"},
        {"-1e308", 1, "0.5..1.5"}, {"inf", 2, "not a finite number"},
        {"-inf", 2, "not a finite number"}, {"nan", 2, "not a finite number"},
        {"1e999", 2, "not a finite number"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool({"ramp", "--strength", c.strength, "--json"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.strength;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["error"]["kind"].String(), c.exitCode == 1 ? "refused" : "usage") << c.strength;
        EXPECT_FALSE(doc.Has("outputRamp"));
    }
    for (const char* strength : {"0.5", "1.5", "1e-400"}) {
        const ToolRun run = RunTool({"ramp", "--strength", strength});
        EXPECT_EQ(run.exitCode, std::string(strength) == "1e-400" ? 1 : 0) << strength;
    }
}

TEST(CliRamp, CsvAndTableCarryTheSameLevelsAsJson) {
    const JsonValue doc = RunTool({"ramp", "--strength", "0.6", "--json"}).Json();
    const ToolRun csv = RunTool({"ramp", "--strength", "0.6", "--csv"});
    ASSERT_EQ(csv.exitCode, 0);
    std::istringstream lines(csv.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "level,red,green,blue");
    int count = 0;
    while (std::getline(lines, line)) {
        const std::string expected = std::to_string(count) + "," +
                                     std::to_string(Entry(doc["outputRamp"], "red", count)) + "," +
                                     std::to_string(Entry(doc["outputRamp"], "green", count)) + "," +
                                     std::to_string(Entry(doc["outputRamp"], "blue", count));
        EXPECT_EQ(line, expected);
        ++count;
    }
    EXPECT_EQ(count, 256);

    // The table's last line: level 255 and its three entries.
    const ToolRun table = RunTool({"ramp", "--strength", "0.6"});
    const std::string lastLine = table.out.substr(table.out.rfind('\n', table.out.size() - 2) + 1);
    std::istringstream fields(lastLine);
    int level = 0, red = 0, green = 0, blue = 0;
    fields >> level >> red >> green >> blue;
    EXPECT_EQ(level, 255);
    EXPECT_EQ(red, Entry(doc["outputRamp"], "red", 255));
    EXPECT_EQ(green, Entry(doc["outputRamp"], "green", 255));
    EXPECT_EQ(blue, Entry(doc["outputRamp"], "blue", 255));
}

// Entry i of a plane of the identity ramp resampled by gain g: the source
// index is the integer part of i x g + 0.5.
int ResampledIdentity(double gain, int i) {
    return static_cast<int>(std::floor(i * gain + 0.5)) * 256;
}

TEST(CliRamp, PresetRampsUseTheSolvedGainsAndSendNothing) {
    struct {
        const char* mode;
        int expectedMode;
        int level;
    } cases[] = {{"neutral", 0, 0}, {"mild", 1, -10}, {"strong", 2, -25}, {"7", 7, -25}};
    double strongRed = 0;
    for (const auto& c : cases) {
        const ToolRun run = RunTool({"ramp", "--preset", c.mode, "--json"});
        ASSERT_EQ(run.exitCode, 0) << c.mode << ": " << run.err;
        const JsonValue doc = run.Json();
        const JsonValue& preset = doc["preset"];
        EXPECT_EQ(preset["mode"].Number(), c.expectedMode);
        EXPECT_EQ(preset["level"].Number(), c.level);
        EXPECT_FALSE(preset["targetOutsideGamut"].Bool());
        const double gains[] = {preset["gains"]["red"].Number(), preset["gains"]["green"].Number(),
                                preset["gains"]["blue"].Number()};
        const char* planes[] = {"red", "green", "blue"};
        double top = 0;
        for (int p = 0; p < 3; ++p) {
            EXPECT_GT(gains[p], 0.0);
            EXPECT_LE(gains[p], 1.0);
            top = std::fmax(top, gains[p]);
            for (int i : {0, 1, 100, 254, 255}) {
                EXPECT_EQ(Entry(doc["outputRamp"], planes[p], i), ResampledIdentity(gains[p], i))
                    << c.mode << " " << planes[p] << "[" << i << "]";
            }
        }
        EXPECT_EQ(top, 1.0) << c.mode;
        if (c.expectedMode == 2) strongRed = gains[0];
        if (c.expectedMode == 7) {
            EXPECT_EQ(gains[0], strongRed);
        }
    }
}

TEST(CliRamp, AbsoluteTargetsPrepareTheGainsBeforeTheCommand) {
    // Command 4 scales by neutralGains x 1.1 with absolute targets (red 0.999820,
    // blue 1): input 5 takes source 5 in red (5.499 + 0.5) and 6 in blue (5.5 + 0.5).
    const JsonValue relative = RunTool({"ramp", "--boost-neutral", "--json"}).Json();
    const JsonValue absolute = RunTool({"ramp", "--boost-neutral", "--absolute", "--json"}).Json();
    EXPECT_TRUE(absolute["absoluteTargets"].Bool());
    EXPECT_EQ(Entry(relative["outputRamp"], "red", 5), 6 * 256);
    EXPECT_EQ(Entry(absolute["outputRamp"], "red", 5), 5 * 256);
    EXPECT_EQ(Entry(absolute["outputRamp"], "blue", 5), 6 * 256);
}

}  // namespace
}  // namespace ambrel_cli_test
