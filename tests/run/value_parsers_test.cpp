// The number grammar every value shares, and the parsed values themselves
// where the command line shows only a verdict.
#include <gtest/gtest.h>

#include "cli/command_line.h"
#include "cli/value_parsers.h"

namespace ambrel_tool {
namespace {

TEST(ValueParsers, NumbersAreDecimalAsAPersonWritesThem) {
    const struct {
        const char* text;
        bool decimal;
    } cases[] = {
        {"3400", true},   {"+3400", true},  {"-0.5", true},  {".5", true},     {"5.", true},
        {"3.4e3", true},  {"1E-3", true},   {"1e+3", true},  {"", false},      {".", false},
        {"+", false},     {"-", false},     {"e5", false},   {"1e", false},    {"1e+", false},
        {"0x1", false},   {"0x", false},    {"nan", false},  {"inf", false},   {"infinity", false},
        {" 1", false},    {"1 ", false},    {"1 2", false},  {"1,5", false},   {"--1", false},
        {"1.2.3", false}, {"1e3.5", false}, {"１", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDecimal(c.text), c.decimal) << "'" << c.text << "'";
}

TEST(ValueParsers, BlanksAroundAreNoPartOfANumber) {
    EXPECT_EQ(ParseNumber(" \t2.5 ", "x"), 2.5);
    // A value that underflows is still a (tiny) finite number; one that overflows is refused.
    EXPECT_GT(ParseNumber("1e-400", "x"), -1e-300);
    for (const char* text : {"1e400", "-1e400", " nan", "0x10"}) {
        EXPECT_THROW(ParseNumber(text, "x"), UsageError) << text;
    }
    try {
        ParseNumber("  inf ", "strength");
        ADD_FAILURE();
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(), "strength 'inf' is not a finite number");
    }
}

TEST(ValueParsers, ValuesAsTheyAreRead) {
    EXPECT_EQ(ParseKelvin("3400.5"), 3401);
    EXPECT_EQ(ParseKelvin(" 3.4e3K "), 3400);
    EXPECT_EQ(ParseTemperature("1667k"), 1667.0);
    const TemperaturePair t = ParseTemperatures(" 6500K : 3400 ");
    EXPECT_EQ(t.day, 6500.0);
    EXPECT_EQ(t.night, 3400.0);
    EXPECT_FALSE(t.dayCalibration || t.nightCalibration);
    const TemperaturePair neutralDay = ParseTemperatures(" calibration : 4500");
    EXPECT_TRUE(neutralDay.dayCalibration);
    EXPECT_FALSE(neutralDay.nightCalibration);
    EXPECT_EQ(neutralDay.night, 4500.0);
    const TemperaturePair neutralNight = ParseTemperatures("6500:calibration");
    EXPECT_FALSE(neutralNight.dayCalibration);
    EXPECT_TRUE(neutralNight.nightCalibration);
    EXPECT_EQ(neutralNight.day, 6500.0);
    EXPECT_TRUE(ParseTemperatures("calibration:calibration").nightCalibration);
    const DayNight one = ParseBrightnesses("0.75");
    EXPECT_EQ(one.day, 0.75);
    EXPECT_EQ(one.night, 0.75);
    const Location l = ParseLocation("-33.92 : 18.42");
    EXPECT_EQ(l.latitude, -33.92);
    EXPECT_EQ(l.longitude, 18.42);
    const ClockWindow w = ParseClockWindow("23:30 - 0:30", "dusk");
    EXPECT_EQ(w.start, 23 * 60 + 30);
    EXPECT_EQ(w.end, 30);
    const ProfileValue p = ParseProfileValue("HDMI-1 = tv=1.icc");
    EXPECT_EQ(p.output, "HDMI-1");
    EXPECT_EQ(p.path, "tv=1.icc");
    EXPECT_EQ(ParseOutputName(" A=B "), "A=B");
    EXPECT_EQ(ParseStartInstant(" 1970-01-01T01:00+01:00 "), 0.0);
}

}  // namespace
}  // namespace ambrel_tool
