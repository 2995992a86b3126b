// The lock that takes an output through colord one command at a time: a
// second taker waits, up to its bound, and then fails naming the output and
// the process that holds it; a released lock is taken at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "route/output_lock.h"
#include "support/temp_folder.h"

namespace {

using ambrel_tool::OutputLock;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class OutputLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_STATE_HOME");
        if (old != nullptr) saved_ = old;
        hadState_ = old != nullptr;
        setenv("XDG_STATE_HOME", folder_.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadState_) {
            setenv("XDG_STATE_HOME", saved_.c_str(), 1);
        } else {
            unsetenv("XDG_STATE_HOME");
        }
    }
    std::string LockFile() const { return folder_.At("ambrel/colord-DUMMY0.lock"); }

    ambrel_test::TempFolder folder_;
    std::string saved_;
    bool hadState_ = false;
};

TEST_F(OutputLockTest, ASecondTakerWaitsItsBoundAndNamesTheHolder) {
    OutputLock first;
    std::string why;
    ASSERT_TRUE(first.Take("DUMMY0", milliseconds(0), &why)) << why;
    // The holder names itself in the file.
    char text[32] = {};
    const int fd = ::open(LockFile().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_GT(::read(fd, text, sizeof text - 1), 0);
    ::close(fd);
    EXPECT_EQ(std::atol(text), long(::getpid()));

    // flock locks belong to the open file, so a second one in this process
    // waits as another process would.
    OutputLock second;
    const auto started = Clock::now();
    EXPECT_FALSE(second.Take("DUMMY0", milliseconds(300), &why));
    EXPECT_TRUE(second.busy());
    EXPECT_GE(Clock::now() - started, milliseconds(300));
    EXPECT_NE(why.find("DUMMY0"), std::string::npos) << why;
    EXPECT_NE(why.find("process " + std::to_string(::getpid())), std::string::npos) << why;
    EXPECT_NE(why.find("300 ms"), std::string::npos) << why;

    // Another output's lock is its own.
    OutputLock other;
    EXPECT_TRUE(other.Take("DUMMY1", milliseconds(0), &why)) << why;

    first.Release();
    EXPECT_TRUE(second.Take("DUMMY0", milliseconds(0), &why)) << why;
}

TEST_F(OutputLockTest, ALinkInTheLockFilesPlaceIsRefused) {
    folder_.MakeFolder("ambrel");
    ASSERT_EQ(::symlink(folder_.At("elsewhere").c_str(), LockFile().c_str()), 0);
    OutputLock lock;
    std::string why;
    EXPECT_FALSE(lock.Take("DUMMY0", milliseconds(0), &why));
    EXPECT_FALSE(lock.busy());
    EXPECT_NE(why.find(LockFile()), std::string::npos) << why;
    EXPECT_NE(::access(folder_.At("elsewhere").c_str(), F_OK), 0) << "nothing is made through the link";
}

}  // namespace
