// The user's files of the colord route: an output's name made safe for a file
// name, writes that replace a planted link instead of following it, and the
// state file kept between set and reset.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <future>
#include <cstdlib>
#include <fstream>

#include "cli/user_files.h"
#include "screen/colord_state.h"
#include "support/temp_folder.h"

namespace {

using ambrel_test::TempFolder;
using namespace ambrel_tool;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(UserFiles, OutputNamesBecomeOneSafeFileNamePartEach) {
    EXPECT_EQ(FileNamePart("DUMMY0"), "DUMMY0");
    EXPECT_EQ(FileNamePart("eDP-1"), "eDP-1");
    // X gives any bytes; none may leave the folder or hide the file.
    for (const char* name : {"../../etc/passwd", "a/b", ".hidden", "", "HDMI 1", "\n"}) {
        const std::string part = FileNamePart(name);
        EXPECT_EQ(part.find('/'), std::string::npos) << name;
        EXPECT_FALSE(part.empty()) << name;
        EXPECT_NE(part[0], '.') << name;
        for (char c : part) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') << name;
    }
    EXPECT_NE(FileNamePart("HDMI 1"), FileNamePart("HDMI_1")) << "two names, two files";
}

TEST(UserFiles, AnAtomicWriteReplacesAPlantedLinkAndLeavesItsTargetAlone) {
    TempFolder folder;
    folder.Write("target", std::string("not ours"));
    ASSERT_EQ(::symlink(folder.At("target").c_str(), folder.At("file").c_str()), 0);
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(folder.At("file"), folder.path(), {'o', 'k'}, &why)) << why;
    EXPECT_EQ(Read(folder.At("target")), "not ours");
    EXPECT_EQ(Read(folder.At("file")), "ok");
    struct stat info;
    ASSERT_EQ(::lstat(folder.At("file").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Reads never follow a link either.
    ASSERT_EQ(::symlink(folder.At("target").c_str(), folder.At("link").c_str()), 0);
    std::string text;
    EXPECT_FALSE(ReadSmallFile(folder.At("link"), 100, &text, &why));
    EXPECT_FALSE(why.empty());
}

// A FIFO in a state file's place has no writer: refused, not waited on (were
// the read to wait, the test opens the other end after two seconds and fails).
TEST(UserFiles, AReadRefusesAFifoWithoutWaiting) {
    TempFolder folder;
    const std::string fifo = folder.At("state");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string text, why;
    std::future<bool> read =
        std::async(std::launch::async, [&] { return ReadSmallFile(fifo, 100, &text, &why); });
    bool waited = false;
    while (read.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        waited = true;
        const int other = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (other >= 0) ::close(other);
    }
    EXPECT_FALSE(read.get());
    EXPECT_FALSE(waited) << "the read waited for the FIFO's other end";
    EXPECT_NE(why.find(fifo + " is not a regular file"), std::string::npos) << why;
}

class ColordStateFile : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_STATE_HOME", folder_.path().c_str(), 1); }
    TempFolder folder_;
};

TEST_F(ColordStateFile, KeepsWhatResetNeedsAndForgetsItAfter) {
    ColordRouteState state;
    state.output = "DP-1";
    state.deviceId = "/org/freedesktop/ColorManager/devices/xrandr_DP_1";
    state.previousDefaultId = "icc-0123456789abcdef";
    state.previousDefaultFile = "/home/someone/.local/share/icc/My panel = calibrated.icc";
    state.profile = "/org/freedesktop/ColorManager/profiles/icc_feed";
    state.source = "root-window";
    std::string why;
    ASSERT_TRUE(SaveSourceCopy("DP-1", "profile bytes", &state.sourceFile, &why)) << why;
    ASSERT_TRUE(SaveColordState(state, &why)) << why;
    struct stat info;
    ASSERT_EQ(::stat(folder_.At("ambrel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the state folder is the user's alone";

    ColordRouteState loaded;
    ASSERT_TRUE(LoadColordState("DP-1", &loaded, &why)) << why;
    EXPECT_EQ(loaded.deviceId, state.deviceId);
    EXPECT_EQ(loaded.previousDefaultId, state.previousDefaultId);
    EXPECT_EQ(loaded.previousDefaultFile, state.previousDefaultFile);
    EXPECT_EQ(loaded.profile, state.profile);
    EXPECT_EQ(loaded.source, "root-window");
    EXPECT_EQ(Read(loaded.sourceFile), "profile bytes");
    // Another output has no state.
    EXPECT_FALSE(LoadColordState("DP-2", &loaded, &why));
    EXPECT_TRUE(why.empty()) << why;

    ForgetColordState("DP-1");
    EXPECT_FALSE(LoadColordState("DP-1", &loaded, &why));
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_NE(::access(state.sourceFile.c_str(), F_OK), 0);
}

TEST_F(ColordStateFile, RefusesWhatALineCannotHoldAndSaysWhenItIsDamaged) {
    ColordRouteState state;
    state.output = "DP-1";
    state.deviceId = "device";
    state.previousDefaultFile = "/tmp/a\nprofile=/org/forged";
    std::string why;
    EXPECT_FALSE(SaveColordState(state, &why));
    EXPECT_NE(why.find("previous-default-file"), std::string::npos) << why;

    ASSERT_EQ(::mkdir(folder_.At("ambrel").c_str(), 0700), 0);
    folder_.Write("ambrel/" + ColordStatePath("DP-1").substr(ColordStatePath("DP-1").rfind('/') + 1),
                  std::string("output=DP-9\n"));
    ColordRouteState loaded;
    EXPECT_FALSE(LoadColordState("DP-1", &loaded, &why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
}

}  // namespace
