// Usage errors (exit code 2, one line on standard error, nothing on standard
// output) and the help of every subcommand.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/tool_runner.h"

namespace ambrel_cli_test {
namespace {

TEST(CliUsage, MistakesExitWithTwoAndOneLineOfReason) {
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{}, "missing COMMAND"},
        {{"paint"}, "unknown command 'paint'"},
        {{"show", "--bogus"}, "unknown option '--bogus'"},
        {{"show", "a", "b"}, "unexpected argument 'b'"},
        {{"show", "--json", "--json"}, "given twice"},
        {{"show", "--json=1"}, "takes no value"},
        {{"show", "--plot", "picture.jpg"}, "must end in .png or .svg"},
        {{"ramp"}, "exactly one of"},
        {{"ramp", "--strength", "1", "--boost-warm"}, "exactly one of"},
        {{"ramp", "--strength", "warm"}, "strength 'warm' is not a finite number"},
        {{"ramp", "--strength", "inf", "--json"}, "strength 'inf' is not a finite number"},
        {{"ramp", "--strength", "0x1"}, "strength '0x1' is not a finite number"},
        {{"show", "--diagram", "uv"}, "--diagram needs --plot"},
        {{"show", "--plot", "a.png", "--diagram", "lab"}, "neither xy nor uv"},
        {{"ramp", "--strength"}, "needs a value"},
        {{"ramp", "--boost-warm", "--csv", "--json"}, "exclude each other"},
        {{"ramp", "--preset", "soft"}, "preset mode 'soft' is not a whole number"},
        {{"preset"}, "missing MODE"},
        {{"preset", "99999999999"}, "not a whole number"},
        {{"reset", "now"}, "unexpected argument 'now'"},
        {{"check-profile"}, "missing FILE"},
        {{"--version", "now"}, "unexpected argument 'now'"},
        {{"ramp", "--boost-warm", "--export-icc="}, "--export-icc needs a file name"},
        // --json before the command, or with a command there is not.
        {{"--json"}, "missing COMMAND"},
        {{"--json", "paint"}, "unknown command 'paint'"},
        {{"paint", "--json"}, "unknown command 'paint'"},
        {{"--json", "check-profile"}, "missing FILE"},
        {{"help", "paint"}, "no command 'paint' to describe"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.args);
        const std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(run.exitCode, 2) << name << " " << c.reason;
        // A --json caller still gets a document; everyone else nothing on standard output.
        if (std::find(c.args.begin(), c.args.end(), "--json") == c.args.end()) {
            EXPECT_EQ(run.out, "") << name;
        } else {
            const JsonValue doc = run.Json();
            EXPECT_EQ(doc["error"]["kind"].String(), "usage") << name;
            EXPECT_NE(doc["error"]["message"].String().find(c.reason), std::string::npos) << name;
        }
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

TEST(CliUsage, EveryCommandHasHelp) {
    for (const char* command : {"show", "ramp", "preset", "reset", "outputs", "set", "check-profile",
                                "run", "--version"}) {
        const ToolRun run = RunTool({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        EXPECT_EQ(run.out.rfind(std::string("usage: ambrel ") + command, 0), 0u) << run.out;
        EXPECT_NE(run.out.find("Exit codes"), std::string::npos) << command;
        EXPECT_EQ(RunTool({"help", command}).out, run.out) << command;
    }
    const ToolRun top = RunTool({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_NE(top.out.find("check-profile FILE"), std::string::npos);
    EXPECT_EQ(RunTool({"help"}).out, top.out);
}

// A value set and run both take is described in the same words by both.
TEST(CliUsage, SetAndRunDescribeTheirSharedValuesAlike) {
    const std::string set = RunTool({"set", "--help"}).out;
    const std::string run = RunTool({"run", "--help"}).out;
    for (const char* form : {"1667 to 25000 (a K suffix allowed", "0.1 to 1", "--profile NAME=FILE",
                             "--output NAME", "--via ROUTE"}) {
        EXPECT_NE(set.find(form), std::string::npos) << form;
        EXPECT_NE(run.find(form), std::string::npos) << form;
    }
}

TEST(CliUsage, JsonBeforeTheCommandIsTheCommandsJson) {
    const ToolRun before = RunTool({"--json", "show"});
    EXPECT_EQ(before.exitCode, 0) << before.err;
    EXPECT_EQ(before.Json()["command"].String(), "show");
    EXPECT_EQ(before.out, RunTool({"show", "--json"}).out);
}

}  // namespace
}  // namespace ambrel_cli_test
