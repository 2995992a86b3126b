// ambrel check-profile end to end.
#include <gtest/gtest.h>

#include "cli/tool_runner.h"

namespace ambrel_cli_test {
namespace {

TEST(CliCheckProfile, AFileThatIsNoProfileIsACriticalErrorAndWouldNotLoad) {
    TempFolder dir;
    const std::string path = dir.At("junk.icm");
    WriteFileBytes(path, std::string(300, 'x'));
    const ToolRun run = RunTool({"check-profile", path, "--json"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    const JsonValue doc = run.Json();
    EXPECT_TRUE(doc["available"].Bool());
    EXPECT_EQ(doc["validation"]["status"].Number(), 3);
    EXPECT_TRUE(doc["header"].IsNull());
    EXPECT_EQ(doc["load"]["result"].Number(), -2);
}

TEST(CliCheckProfile, WhatIsNoProfileFileFailsWithItsReason) {
    TempFolder dir;
    const struct {
        std::string path;
        const char* words;
    } cases[] = {
        {dir.At("missing.icm"), "names no file or folder"},
        {dir.path(), "is a folder; check-profile reads one profile file"},
        {"/dev/null", "is not a regular file"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool({"check-profile", c.path, "--json"});
        EXPECT_EQ(run.exitCode, 1) << c.path;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find("'" + c.path + "' " + c.words), std::string::npos) << run.err;
        const JsonValue doc = run.Json();
        EXPECT_EQ(doc["error"]["kind"].String(), "path");
        EXPECT_EQ(doc["path"].String(), c.path);
    }
}

}  // namespace
}  // namespace ambrel_cli_test
