// ambrel outputs, set and reset where no X display can be had: the usage
// errors (exit 2), the failures before anything is written (exit 1), one
// line on standard error and, with --json, one document. tests/x11 runs them
// on a real X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

bool AsksJson(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--json") != args.end();
}

void ExpectOneLine(const ToolRun& run, int exitCode, const std::string& reason,
                   const std::vector<std::string>& args) {
    const std::string name = args.empty() ? "" : args[0] + (args.size() > 1 ? " " + args[1] : "");
    EXPECT_EQ(run.exitCode, exitCode) << name << ": " << run.err;
    ASSERT_EQ(run.ErrLines().size(), 1u) << name << ": " << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    if (AsksJson(args)) {
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["error"]["kind"].String(), exitCode == 2 ? "usage" : "failed") << name;
        EXPECT_NE(doc["error"]["message"].String().find(reason), std::string::npos) << name;
    } else {
        EXPECT_EQ(run.out, "") << name;
    }
}

TEST(CliSet, TemperaturesBrightnessesAndProfilesOutOfTheirFormAreUsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"set"}, "missing KELVIN"},
        {{"set", "--json"}, "missing KELVIN"},
        {{"set", "1666"}, "temperature '1666' lies outside 1667 to 25000 K"},
        {{"set", "1666.4"}, "outside 1667 to 25000 K"},
        {{"set", "25001K", "--json"}, "temperature '25001K' lies outside"},
        {{"set", "-3400"}, "outside 1667 to 25000 K"},
        {{"set", "warm"}, "temperature 'warm' is not a number"},
        {{"set", "nan"}, "temperature 'nan' is not a number"},
        {{"set", "NaNK", "--json"}, "is not a number"},
        {{"set", ""}, "temperature '' is not a number"},
        {{"set", "K"}, "temperature 'K' is not a number"},
        {{"set", "3400KK"}, "is not a number"},
        {{"set", "3400", "4000"}, "unexpected argument '4000'"},
        {{"set", "3400", "--brightness", "0.09"}, "brightness '0.09' lies outside 0.1 to 1"},
        {{"set", "3400", "--brightness", "1.01", "--json"}, "lies outside 0.1 to 1"},
        {{"set", "3400", "--brightness", "dim"}, "brightness 'dim' is not a finite number"},
        {{"set", "3400", "--brightness", "0.5", "--brightness", "0.6"}, "given twice"},
        {{"set", "3400", "--profile", "DUMMY0"}, "--profile takes NAME=FILE"},
        {{"set", "3400", "--profile", "=a.icc"}, "--profile takes NAME=FILE"},
        {{"set", "3400", "--profile=DUMMY0=", "--json"}, "--profile takes NAME=FILE"},
        {{"set", "3400", "--profile", "A=a.icc", "--profile", "A=b.icc"},
         "--profile given twice for output 'A'"},
        {{"set", "3400", "--output"}, "needs a value"},
        {{"outputs", "DUMMY0"}, "unexpected argument 'DUMMY0'"},
        {{"outputs", "--output", "DUMMY0"}, "unknown option '--output'"},
        {{"reset", "now", "--json"}, "unexpected argument 'now'"},
        {{"reset", "--brightness", "1"}, "unknown option '--brightness'"},
    };
    for (const auto& c : cases) ExpectOneLine(RunTool(c.args), 2, c.reason, c.args);
}

// Reading the --profile files and reaching the display come before anything
// is computed or written; each failure is one line naming what failed.
TEST(CliSet, NoDisplayAndUnreadableProfilesFailWithOneLine) {
    unsetenv("DISPLAY");
    TempFolder folder;
    folder.MakeFolder("a-folder.icc");
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"set", "3400"}, "ambrel set: no X display: DISPLAY is not set"},
        {{"set", "6500K", "--output", "DUMMY0", "--json"}, "no X display: DISPLAY is not set"},
        {{"outputs"}, "ambrel outputs: no X display: DISPLAY is not set"},
        {{"outputs", "--json"}, "no X display: DISPLAY is not set"},
        {{"reset"}, "ambrel reset: no X display: DISPLAY is not set"},
        {{"reset", "--json"}, "no X display: DISPLAY is not set"},
        {{"set", "3400", "--profile", "DUMMY0=" + folder.At("missing.icc")},
         "the profile for DUMMY0 cannot be read: '" + folder.At("missing.icc") +
             "': No such file or directory"},
        {{"outputs", "--profile", "DUMMY1=" + folder.At("a-folder.icc"), "--json"},
         "'" + folder.At("a-folder.icc") + "' is not a regular file"},
    };
    for (const auto& c : cases) ExpectOneLine(RunTool(c.args), 1, c.reason, c.args);
}

}  // namespace
}  // namespace ambrel_cli_test
