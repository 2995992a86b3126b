// The record a run publishes for `ambrel status`: written whole, read back
// the same (names with blanks and control bytes included), and refused when
// it is cut short or is not the running holder's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "run/run_status.h"

namespace ambrel_tool {
namespace {

class RunStatusFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ambrel-run-status-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};

RunStatusRecord Sample() {
    RunStatusRecord r;
    r.pid = getpid();
    r.display = ":7.0";
    r.outputs = {{"DVI-I-1", "randr"}, {"odd name\n%\x1b", "colord"}};
    r.calibration = true;
    r.period = "dusk";
    r.progress = 0.3125;
    r.temperature = 4321.5;
    r.brightness = 0.875;
    r.next = {{"night", "2027-01-02T18:10:00+01:00"}, {"dawn", "2027-01-03T07:40:00+01:00"}};
    return r;
}

TEST_F(RunStatusFile, WhatIsWrittenIsReadBackBesideTheLock) {
    std::string why;
    ASSERT_TRUE(WriteRunStatus(Sample(), &why)) << why;
    EXPECT_EQ(RunStatusPath(":7"), folder + "/ambrel/run-local-7.status");
    struct stat info {};
    ASSERT_EQ(stat((folder + "/ambrel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    RunStatusRecord read;
    ASSERT_TRUE(ReadRunStatus(RunStatusPath(":7"), getpid(), &read, &why)) << why;
    const RunStatusRecord want = Sample();
    EXPECT_EQ(read.pid, want.pid);
    EXPECT_EQ(read.display, want.display);
    ASSERT_EQ(read.outputs.size(), 2u);
    EXPECT_EQ(read.outputs[1].name, want.outputs[1].name);
    EXPECT_EQ(read.outputs[1].route, "colord");
    EXPECT_TRUE(read.calibration);
    EXPECT_EQ(read.period, "dusk");
    EXPECT_DOUBLE_EQ(read.progress, 0.3125);
    EXPECT_DOUBLE_EQ(read.temperature, 4321.5);
    EXPECT_DOUBLE_EQ(read.brightness, 0.875);
    ASSERT_EQ(read.next.size(), 2u);
    EXPECT_EQ(read.next[1].time, want.next[1].time);
    // Nothing of the temporary file is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/ambrel")) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    RemoveRunStatus(":7");
    EXPECT_FALSE(ReadRunStatus(RunStatusPath(":7"), getpid(), &read, &why));
}

TEST_F(RunStatusFile, ARecordOfAnotherOrAnEndedProcessIsNoAnswer) {
    std::string why;
    RunStatusRecord r = Sample();
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    r.pid = child;
    ASSERT_TRUE(WriteRunStatus(r, &why)) << why;
    RunStatusRecord read;
    EXPECT_FALSE(ReadRunStatus(RunStatusPath(":7"), child, &read, &why));
    EXPECT_NE(why.find("ended"), std::string::npos) << why;
    EXPECT_FALSE(ReadRunStatus(RunStatusPath(":7"), getpid(), &read, &why));
    EXPECT_NE(why.find("not of the running process"), std::string::npos) << why;
}

TEST_F(RunStatusFile, ATextCutShortOrForeignIsRefused) {
    const std::string whole = RunStatusText(Sample());
    const std::string cases[] = {
        whole.substr(0, whole.size() - 4),                    // no end line
        whole.substr(0, whole.find("temperature")) + "end\n",  // a number missing
        "ambrel-run-status 2\n" + whole.substr(whole.find('\n') + 1),
        whole + "pid 1\n",
        std::string(whole).replace(whole.find("4321.5"), 6, "warm"),
        std::string(whole).replace(whole.find("pid ") + 4, 1, "-"),
        std::string(whole).replace(whole.find("odd%20"), 6, "odd%2"),
    };
    for (const std::string& text : cases) {
        RunStatusRecord read;
        std::string why;
        EXPECT_FALSE(ParseRunStatusText(text, &read, &why)) << text;
        EXPECT_FALSE(why.empty());
    }
    RunStatusRecord read;
    std::string why;
    EXPECT_TRUE(ParseRunStatusText(whole, &read, &why)) << why;
}

}  // namespace
}  // namespace ambrel_tool
