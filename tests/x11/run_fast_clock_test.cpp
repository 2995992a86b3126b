// `ambrel run` with its clock at the highest speed, on the suite's Xorg: at
// the end of the years --at takes the clock holds at the last instant, the
// screen keeps that instant's temperature and the loop sleeps; by the Sun a
// day passes in a tenth of a second and SIGTERM still ends the run at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// User and system time a process has used so far, in seconds.
double CpuSeconds(pid_t pid) {
    const std::string stat = cli::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return -1.0;
    // After the name: state (field 3) ... utime (14) and stime (15).
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(stat.c_str() + paren + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                    &stime) != 2) {
        return -1.0;
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class RunFastClock : public XorgSuite {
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
    }

    std::unique_ptr<TestDisplay> x;
    RRCrtc crtc0 = 0;
    TempFolder runtime, config;
};

TEST_F(RunFastClock, AtTheEndOfTheYearsTheClockHoldsAndTheRunSleeps) {
    const cli::ToolRun set = cli::RunTool({"set", "4500", "--output", "DUMMY0"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const Gamma night0 = x->ReadGamma(crtc0);
    x->WriteGamma(crtc0, x->Marker(crtc0));
    const Gamma held0 = x->ReadGamma(crtc0);
    // An hour before the end: the dusk at 23:00 and the night after it pass in
    // milliseconds; the dawn at 06:00 would lie in the year 10000.
    RunningTool run({"run", "--dusk", "23:00-23:30", "--dawn", "06:00-06:30", "--at", "9999-12-31T22:59:00Z",
                        "--speed", "1000000", "--fade", "0", "--output", "DUMMY0"});
    // The night is seen at whatever instant of its last half hour the loop
    // first looks (at this speed a busy machine may look before the end).
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] {
        const std::string err = run.Err();
        const size_t at = err.find("night at 9999-12-31T23:");
        return at != std::string::npos && err.compare(at + 28, 10, "Z: 4500 K\n") == 0;
    })) << run.Err();
    EXPECT_TRUE(Within(std::chrono::milliseconds(2000), [&] { return x->ReadGamma(crtc0) == night0; })) << run.Err();
    // Held: no step is due, so the loop wakes only to read the ramps back.
    const double before = CpuSeconds(run.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const double used = CpuSeconds(run.pid()) - before;
    EXPECT_GE(before, 0.0);
    EXPECT_LT(used, 0.2) << "seconds of CPU in one second of a held clock";
    EXPECT_EQ(x->ReadGamma(crtc0), night0);
    EXPECT_EQ(run.Err().find("10000-"), std::string::npos) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(3000)), 0) << run.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
}

TEST_F(RunFastClock, ByTheSunAMillionTimesFasterSigtermStillEndsIt) {
    x->WriteGamma(crtc0, x->Marker(crtc0));
    const Gamma held0 = x->ReadGamma(crtc0);
    RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T12:00:00Z", "--speed", "1e6",
                        "--fade", "0", "--output", "DUMMY0"});
    // Days go by (a dusk of an hour lasts 4 ms and may pass between two steps;
    // each night is said).
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] {
        const std::string err = run.Err();
        size_t nights = 0;
        for (size_t at = err.find("night at"); at != std::string::npos; at = err.find("night at", at + 1)) ++nights;
        return nights >= 3;
    })) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(3000)), 0) << run.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
}

}  // namespace
