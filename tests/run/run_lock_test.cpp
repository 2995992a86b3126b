// One run per display: the lock's name for a display and its screen's
// selection, a second holder of the file refused with the first one named,
// and no following of a planted link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "run/run_lock.h"

namespace ambrel_tool {
namespace {

TEST(RunLock, OneNameForEachWayOfWritingADisplay) {
    const struct {
        const char* display;
        const char* name;
    } cases[] = {
        {":0", "local-0"},         {":0.1", "local-0"},        {"unix:0", "local-0"},
        {"localhost:10.0", "local-10"}, {"host.example:2", "host.example-2"},
        {"/tmp/launch-x/org.x:0", "_tmp_launch-x_org.x-0"},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayLockName(c.display), c.name) << c.display;
}

// The selection is the screen's: the display's own screen, 0 where the name
// gives none or gives it in no form the server would take.
TEST(RunLock, TheSelectionNamesTheScreenOfTheDisplay) {
    const struct {
        const char* display;
        const char* selection;
    } cases[] = {
        {":0", "_AMBREL_RUN_S0"},        {":0.1", "_AMBREL_RUN_S1"},    {"host.example:2.3", "_AMBREL_RUN_S3"},
        {"unix:0.", "_AMBREL_RUN_S0"},   {":0.x", "_AMBREL_RUN_S0"},    {":0.99999", "_AMBREL_RUN_S0"},
        {"/tmp/launch-x/org.x:0", "_AMBREL_RUN_S0"},
    };
    for (const auto& c : cases) EXPECT_EQ(RunSelectionName(c.display), c.selection) << c.display;
}

class RunLockFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ambrel-run-lock-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};

TEST_F(RunLockFile, ASecondHolderIsRefusedAndTheFirstNamed) {
    RunLock first;
    std::string why;
    ASSERT_TRUE(first.TakeFile(":7", &why)) << why;
    EXPECT_EQ(first.path(), folder + "/ambrel-run-local-7.lock");
    RunLock second;
    EXPECT_FALSE(second.TakeFile(":7.0", &why));
    EXPECT_NE(why.find("already running on X display :7.0 as process " + std::to_string(getpid())),
              std::string::npos)
        << why;
    // Another display is another lock.
    RunLock other;
    EXPECT_TRUE(other.TakeFile(":8", &why)) << why;
}

TEST_F(RunLockFile, APlantedLinkIsNotFollowed) {
    const std::string target = folder + "/elsewhere";
    ASSERT_EQ(symlink(target.c_str(), (folder + "/ambrel-run-local-7.lock").c_str()), 0);
    RunLock lock;
    std::string why;
    EXPECT_FALSE(lock.TakeFile(":7", &why));
    EXPECT_NE(why.find("cannot be opened"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace ambrel_tool
