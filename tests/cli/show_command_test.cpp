// ambrel show end to end: the defaults, failed loads, and what --json carries.
#include <gtest/gtest.h>

#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

void ExpectGains(const JsonValue& g, double red, double green, double blue) {
    EXPECT_NEAR(g["red"].Number(), red, 5e-7);
    EXPECT_NEAR(g["green"].Number(), green, 5e-7);
    EXPECT_NEAR(g["blue"].Number(), blue, 5e-7);
}

TEST(CliShow, DefaultsAsJsonHoldTheCharacterisationTemperatureAndGains) {
    const ToolRun run = RunTool({"show", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const JsonValue doc = run.Json();
    EXPECT_EQ(doc["command"].String(), "show");
    EXPECT_EQ(doc["source"].Number(), 2);
    EXPECT_FALSE(doc["loadFailed"].Bool());
    EXPECT_EQ(doc["red"]["XYZ"]["X"].Number(), 0.412456);
    EXPECT_NEAR(doc["white"]["xy"]["x"].Number(), 0.312726, 5e-7);
    EXPECT_NEAR(doc["white"]["xy"]["y"].Number(), 0.329023, 5e-7);
    EXPECT_EQ(doc["estimatedCct"]["kelvin"].Number(), 6502);
    ExpectGains(doc["gains"]["warm"], 1.0, 0.971348, 0.869877);
    ExpectGains(doc["gains"]["cool"], 0.901402, 0.961821, 1.0);
    ExpectGains(doc["gains"]["neutral"], 1.0, 1.0, 1.0);
    EXPECT_EQ(doc["targets"]["warm"]["kelvin"].Number(), 5502);
    EXPECT_EQ(doc["targets"]["cool"]["kelvin"].Number(), 7502);
    EXPECT_EQ(doc["targets"]["neutral"]["x"].Number(), doc["white"]["xy"]["x"].Number());
    EXPECT_EQ(doc["targets"]["mildReader"]["x"].Number(), 0.316103222);
    EXPECT_EQ(doc["targets"]["strongReader"]["y"].Number(), 0.357607679);
    EXPECT_EQ(doc["statusFlags"].Number(), 0);
    EXPECT_TRUE(doc["warnings"].items.empty());
    EXPECT_TRUE(doc["console"].items.empty());
    EXPECT_TRUE(doc["plot"].IsNull());
}

TEST(CliShow, AbsoluteTargetsPrepareTheAbsoluteGains) {
    const JsonValue doc = RunTool({"show", "--absolute", "--json"}).Json();
    EXPECT_TRUE(doc["absoluteTargets"].Bool());
    ExpectGains(doc["gains"]["warm"], 1.0, 0.971222, 0.869580);
    ExpectGains(doc["gains"]["cool"], 0.901558, 0.961922, 1.0);
    ExpectGains(doc["gains"]["neutral"], 0.999820, 0.999901, 1.0);
    EXPECT_EQ(doc["targets"]["warm"]["kelvin"].Number(), 5500);
    EXPECT_EQ(doc["targets"]["cool"]["kelvin"].Number(), 7500);
    EXPECT_EQ(doc["targets"]["neutral"]["x"].Number(), 0.3127);
    EXPECT_EQ(doc["targets"]["neutral"]["y"].Number(), 0.329);
}

TEST(CliShow, TextNamesTheSourceTemperatureAndGains) {
    const ToolRun run = RunTool({"show"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("source: 2 (the built-in defaults"), std::string::npos);
    EXPECT_NE(run.out.find("6502 K"), std::string::npos);
    EXPECT_NE(run.out.find("warm     1.000000  0.971348  0.869877"), std::string::npos);
    EXPECT_NE(run.out.find("warnings: none"), std::string::npos);
}

TEST(CliShow, ADefaultsRunCarriesNoErrorAndNoFolder) {
    const JsonValue doc = RunTool({"show", "--json"}).Json();
    EXPECT_TRUE(doc["error"].IsNull());
    EXPECT_TRUE(doc["folder"].IsNull());
}

}  // namespace
}  // namespace ambrel_cli_test
