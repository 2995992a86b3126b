// A FIFO where `ambrel run` or `set` expects a profile or its configuration
// file, on the suite's Xorg: nobody writes to it, so a read would wait for
// ever (and a run would not even see its signals). Each is refused at once
// with one line naming it; on SIGHUP the run keeps what it had.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/running_tool.h"
#include "support/temp_folder.h"
#include "support/tool_runner.h"
#include "support/x11/x11_fixture.h"

using namespace ambrel_test;
using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;

namespace {

size_t Lines(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

class RunProfileFiles : public XorgSuite {
protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<TestDisplay>(server->name());
        ASSERT_NE(x->GammaOutput(&crtc0, nullptr), 0u);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("TZ", "UTC", 1);
        unsetenv("WAYLAND_DISPLAY");
        fifo = files.At("display.icc");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        x->WriteGamma(crtc0, x->Marker(crtc0));
        held0 = x->ReadGamma(crtc0);
    }

    std::unique_ptr<TestDisplay> x;
    RRCrtc crtc0 = 0;
    Gamma held0;
    TempFolder runtime, config, files;
    std::string fifo;
};

const std::vector<std::string> kNight = {"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z",
                                         "--temperatures", "6500:3400", "--fade", "0.2"};

TEST_F(RunProfileFiles, AFifoAsAProfileEndsTheRunAtOnceWithOneLine) {
    std::vector<std::string> args = kNight;
    args.insert(args.end(), {"--profile", "DUMMY0=" + fifo});
    RunningTool run(args);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(2000)), 1) << run.Err();
    const std::string err = run.Err();
    EXPECT_EQ(Lines(err), 1u) << err;
    EXPECT_NE(err.find("the profile for DUMMY0 cannot be read: '" + fifo + "' is not a regular file"),
              std::string::npos)
        << err;
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
}

TEST_F(RunProfileFiles, AFifoNamedOnSighupKeepsTheSettingsInForce) {
    const cli::ToolRun set = cli::RunTool({"set", "3400", "--output", "DUMMY0"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const Gamma night0 = x->ReadGamma(crtc0);
    x->WriteGamma(crtc0, held0);
    config.Write("ambrel/ambrel.conf", std::string("[run]\nlocation = 52.52:13.40\ntemperatures = 6500:3400\n"));
    RunningTool run({"run", "--at", "2026-12-24T23:00:00Z", "--fade", "0.2"});
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return x->ReadGamma(crtc0) == night0; })) << run.Err();
    config.Write("ambrel/ambrel.conf",
                 "[run]\nlocation = 52.52:13.40\ntemperatures = 6500:4500\nprofile = DUMMY0=" + fifo + "\n");
    run.Signal(SIGHUP);
    const std::string said = "SIGHUP: the configuration is not used: the profile for DUMMY0 cannot be read: '" +
                             fifo + "' is not a regular file";
    EXPECT_TRUE(Within(std::chrono::milliseconds(2000), [&] { return run.Err().find(said) != std::string::npos; }))
        << run.Err();
    // The night of 3400 K still, not the file's 4500 K.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(x->ReadGamma(crtc0), night0);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(3000)), 0) << run.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
}

TEST_F(RunProfileFiles, SetWithAFifoAsAProfileFailsAtOnce) {
    RunningTool set({"set", "3400", "--profile", "DUMMY0=" + fifo});
    EXPECT_EQ(set.Wait(std::chrono::milliseconds(2000)), 1) << set.Err();
    const std::string err = set.Err();
    EXPECT_EQ(Lines(err), 1u) << err;
    EXPECT_NE(err.find("'" + fifo + "' is not a regular file"), std::string::npos) << err;
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
}

TEST_F(RunProfileFiles, AFifoAsTheConfigurationFileIsRefused) {
    config.MakeFolder("ambrel");
    ASSERT_EQ(mkfifo(config.At("ambrel/ambrel.conf").c_str(), 0600), 0);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"run", "--location", "52.52:13.40"}, {"run", "--location", "52.52:13.40", "--config", fifo}}) {
        RunningTool run(args);
        EXPECT_EQ(run.Wait(std::chrono::milliseconds(2000)), 2) << run.Err();
        const std::string err = run.Err();
        EXPECT_EQ(Lines(err), 1u) << err;
        EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
        EXPECT_EQ(x->ReadGamma(crtc0), held0);
    }
}

}  // namespace
