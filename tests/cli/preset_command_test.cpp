// ambrel preset end to end. Without an X display no driver server
// is registered on a Linux machine, so nothing is sent: -11 in words and exit
// code 1. (tests/x11 sends to a real X server.)
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

void ExpectNothingSent(const ToolRun& run, const char* command) {
    EXPECT_EQ(run.exitCode, 1) << command;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind(std::string("ambrel ") + command + ": -11: nothing was sent", 0), 0u)
        << run.err;
    const JsonValue doc = run.Json();
    EXPECT_EQ(doc["result"].Number(), -11);
    EXPECT_FALSE(doc["sent"].Bool());
    // On Linux the server that answers is the library's built-in RandR one.
    EXPECT_NE(doc["resultText"].String().find("the graphics driver's server (the library's built-in RandR server)"),
              std::string::npos)
        << doc["resultText"].String();
}

TEST(CliPreset, EachModeReportsTheDriversRefusalInWords) {
    unsetenv("DISPLAY");
    struct {
        const char* mode;
        int number;
        int level;
    } cases[] = {{"neutral", 0, 0}, {"1", 1, -10}, {"strong", 2, -25}, {"-1", -1, -25}};
    for (const auto& c : cases) {
        const ToolRun run = RunTool({"preset", c.mode, "--json"});
        ExpectNothingSent(run, "preset");
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["mode"].Number(), c.number);
        EXPECT_EQ(doc["level"].Number(), c.level);
        // The record holds the preset's values even though nothing was sent,
        // and `ramp --preset` computes the same gains and ramp without sending.
        const JsonValue computed = RunTool({"ramp", "--preset", c.mode, "--json"}).Json();
        for (const char* channel : {"red", "green", "blue"}) {
            EXPECT_EQ(doc["gains"][channel].Number(), computed["preset"]["gains"][channel].Number())
                << c.mode << " " << channel;
            for (size_t i = 0; i < 256; ++i) {
                ASSERT_EQ(doc["outputRamp"][channel][i].Number(),
                          computed["outputRamp"][channel][i].Number())
                    << c.mode << " " << channel << "[" << i << "]";
            }
        }
    }
}

}  // namespace
}  // namespace ambrel_cli_test
