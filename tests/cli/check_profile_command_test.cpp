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

TEST(CliCheckProfile, AMissingFileFails) {
    TempFolder dir;
    const ToolRun run = RunTool({"check-profile", dir.At("missing.icm")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
}

}  // namespace
}  // namespace ambrel_cli_test
