// Output names are the X server's to choose: a scripted server names one
// output with escape sequences (a window title set, the screen cleared) and
// one with bytes that are no UTF-8. Whatever the tool prints must carry
// neither raw, its JSON must be UTF-8 JSON to the letter, and the raw name
// must still pick the output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/tool_runner.h"
#include "support/json_reader.h"
#include "support/temp_folder.h"
#include "support/running_tool.h"
#include "x11/scripted_x_server.h"

using namespace ambrel_x11_test;
using ambrel_cli_test::IsUtf8;
using ambrel_cli_test::ParseJson;
using ambrel_cli_test::JsonValue;
using ambrel_test::TempFolder;
namespace cli = ambrel_cli_test;

namespace {

const std::string kTitleAndClear = "\x1b]0;owned\x07\x1b[2J";
const std::string kNotUtf8 = "\xff\xc3\x28";
// How the text form shows them, and what the JSON reads back as (U+FFFD for
// each ill-formed subpart: 0xff alone, then 0xc3 that 0x28 does not continue).
const std::string kTitleAndClearShown = "\\x1b]0;owned\\x07\\x1b[2J";
const std::string kNotUtf8Shown = "\\xff\\xc3(";
const std::string kNotUtf8Read = "\xef\xbf\xbd\xef\xbf\xbd(";

// A byte that acts on a terminal, or bytes that are no UTF-8; empty when clean.
std::string Unsafe(const std::string& text) {
    if (!IsUtf8(text)) return "bytes that are no UTF-8";
    for (const char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\n') || b == 0x7F) return "control byte " + std::to_string(b);
    }
    return std::string();
}

class ServerChosenNames : public testing::Test {
protected:
    void SetUp() override {
        ScriptedScreen s;
        s.crtcs = {{0x41, 256}, {0x42, 256}};
        s.outputs = {{0x51, kTitleAndClear, 0x41, true, ""}, {0x52, kNotUtf8, 0x42, true, ""}};
        s.primary = 0x51;
        std::string why;
        ASSERT_TRUE(server.Start(s, &why)) << why;
        setenv("DISPLAY", server.name().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_DATA_HOME", config.At("data").c_str(), 1);
        // No colord: every output takes RandR.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime.At("no-bus")).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("TZ", "UTC", 1);
    }

    ScriptedXServer server;
    TempFolder runtime, config;
};

TEST_F(ServerChosenNames, TextShowsThemEscapedAndNothingActsOnTheTerminal) {
    const std::vector<std::vector<std::string>> commands = {
        {"outputs"}, {"set", "3400"}, {"reset"}, {"set", "3400", "--output", "missing"}};
    for (const std::vector<std::string>& args : commands) {
        const cli::ToolRun run = cli::RunTool(args);
        const std::string what = args[0] + (args.size() > 2 ? " " + args[2] : "");
        EXPECT_EQ(Unsafe(run.out), "") << what;
        EXPECT_EQ(Unsafe(run.err), "") << what;
        const std::string both = run.out + run.err;
        EXPECT_NE(both.find(kTitleAndClearShown), std::string::npos) << what << ":\n" << both;
        EXPECT_NE(both.find(kNotUtf8Shown), std::string::npos) << what << ":\n" << both;
        EXPECT_EQ(run.exitCode, args.size() > 2 ? 1 : 0) << what << ":\n" << both;
    }
}

TEST_F(ServerChosenNames, JsonIsUtf8JsonAndReadsBackAsTheNames) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"outputs", "--json"}, {"set", "3400", "--json"}, {"reset", "--json"}}) {
        const cli::ToolRun run = cli::RunTool(args);
        EXPECT_EQ(run.exitCode, 0) << args[0] << ": " << run.err;
        EXPECT_EQ(Unsafe(run.out), "") << args[0];
        JsonValue doc;
        ASSERT_NO_THROW(doc = ParseJson(run.out)) << args[0] << ":\n" << run.out;
        ASSERT_EQ(doc["outputs"].items.size(), 2u) << args[0];
        EXPECT_EQ(doc["outputs"][0]["name"].text, kTitleAndClear) << args[0];
        EXPECT_EQ(doc["outputs"][1]["name"].text, kNotUtf8Read) << args[0];
    }
}

// --output takes the name as the server gave it, bytes and all.
TEST_F(ServerChosenNames, TheRawNamePicksItsOutput) {
    const cli::ToolRun run = cli::RunTool({"set", "3400", "--output", kNotUtf8});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.GammaWrites(0x42), 1);
    EXPECT_EQ(server.GammaWrites(0x41), 0);
}

TEST_F(ServerChosenNames, RunSaysThemEscaped) {
    RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z", "--temperatures",
                     "6500:3400", "--fade", "0.2"});
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] {
        return run.Err().find(kNotUtf8Shown) != std::string::npos;
    })) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
    const std::string err = run.Err();
    EXPECT_EQ(Unsafe(err), "") << err;
    EXPECT_NE(err.find(kTitleAndClearShown), std::string::npos) << err;
}

}  // namespace
