// ambrel run on the suite's Xorg with two lit outputs, DUMMY1 with a profile
// of its own and a 'vcgt': the process is started as a user starts it and
// what each CRTC holds is read back with the test's own RandR calls. The
// ramps of a temperature are those `ambrel set` puts there (the same
// computation, which the output commands' suite checks against its own);
// here it is about what the loop does with them over time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "support/icc_writer.h"
#include "support/running_tool.h"
#include "support/temp_folder.h"
#include "support/tool_runner.h"
#include "support/x11/x11_fixture.h"
#include "x11/silent_display.h"

using namespace ambrel_test;
using namespace ambrel_x11_test;
namespace cli = ambrel_cli_test;

namespace {

using Clock = std::chrono::steady_clock;

// A calibrated panel's profile from a profiling tool: sRGB-like colorants,
// a 'vcgt' that is no identity.
std::string CalibratedProfile() {
    MakerProfileOptions o;
    const double curve[3] = {1.05, 1.0, 0.93}, top[3] = {1.0, 0.982, 0.955};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            o.vcgt.entries.push_back(uint16_t(std::lround(top[c] * 65535.0 * std::pow(i / 255.0, curve[c]))));
        }
    }
    IccProfileLayout layout = MakerProfileLayout(o);
    layout.manufacturer = Sig("LGD ");
    layout.creator = Sig("argl");
    const IccBytes bytes = WriteIcc(layout);
    return std::string(bytes.begin(), bytes.end());
}

class RunLoop : public XorgSuite {
protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<TestDisplay>(server->name());
        std::string why;
        crtc1 = x->LightOutput("DUMMY1", &why);
        ASSERT_NE(crtc1, 0u) << why;
        ASSERT_NE(x->GammaOutput(&crtc0, nullptr), 0u);
        dummy1 = x->OutputNamed("DUMMY1");
        x->SetOutputIccProfile(dummy1, CalibratedProfile());
        // The lock and the configuration of this test alone; UTC for the clock schedules.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("TZ", "UTC", 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        if (x == nullptr) return;
        x->SetOutputIccProfile(dummy1, "");
        x->DarkenOutput("DUMMY1");
    }

    // What `ambrel set`/`reset` put on a CRTC: the ramp run must show.
    Gamma Reference(const std::vector<std::string>& args, RRCrtc crtc) const {
        const cli::ToolRun run = cli::RunTool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return x->ReadGamma(crtc);
    }
    void Mark() const {
        x->WriteGamma(crtc0, x->Marker(crtc0));
        x->WriteGamma(crtc1, x->Marker(crtc1));
    }
    bool Shows(RRCrtc crtc, const Gamma& g) const { return x->ReadGamma(crtc) == g; }

    std::unique_ptr<TestDisplay> x;
    RRCrtc crtc0 = 0, crtc1 = 0;
    RROutput dummy1 = 0;
    TempFolder runtime, config;
};

// Berlin on Christmas Eve at midnight, 3400 K by night.
const std::vector<std::string> kNight = {"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z",
                                         "--temperatures", "6500:3400", "--fade", "0.5"};

TEST_F(RunLoop, TheNightRampReachesEachCrtcAndSigtermPutsBackWhatEachHeld) {
    const Gamma night0 = Reference({"set", "3400"}, crtc0), night1 = x->ReadGamma(crtc1);
    ASSERT_NE(night0, night1);  // DUMMY1's own calibration under it
    Mark();
    const Gamma held0 = x->ReadGamma(crtc0), held1 = x->ReadGamma(crtc1);
    const auto start = Clock::now();
    RunningTool run(kNight);
    // Its first step within a second, the whole fade soon after.
    EXPECT_TRUE(Within(std::chrono::milliseconds(1000), [&] { return x->ReadGamma(crtc0) != held0; }));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, night0) && Shows(crtc1, night1); }))
        << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
    EXPECT_EQ(x->ReadGamma(crtc1), held1);
}

// --via colord where no colord answers: as set, nothing is written and the
// run ends at once with one line that names the route; auto takes RandR.
TEST_F(RunLoop, ViaColordWithoutColordWritesNothingAndAutoTakesRandr) {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + runtime.At("no-system-bus")).c_str(), 1);
    Mark();
    const Gamma held0 = x->ReadGamma(crtc0);
    std::vector<std::string> args = kNight;
    args.insert(args.end(), {"--via", "colord"});
    RunningTool refused(args);
    EXPECT_EQ(refused.Wait(std::chrono::milliseconds(5000)), 1) << refused.Err();
    EXPECT_NE(refused.Err().find("DUMMY0: route colord: "), std::string::npos) << refused.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);

    RunningTool run(kNight);
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return x->ReadGamma(crtc0) != held0; })) << run.Err();
    EXPECT_EQ(run.Err().find("route colord"), std::string::npos) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST_F(RunLoop, ASecondSignalRestoresAtOnce) {
    Mark();
    const Gamma held0 = x->ReadGamma(crtc0);
    RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z", "--fade", "30"});
    ASSERT_TRUE(Within(std::chrono::milliseconds(2000), [&] { return x->ReadGamma(crtc0) != held0; }));
    run.Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    run.Signal(SIGINT);
    // A 30 s fade back, cut short.
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(3000)), 0) << run.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
}

TEST_F(RunLoop, AGammaResetByAnotherProgramIsPutBack) {
    const Gamma night0 = Reference({"set", "3400", "--output", "DUMMY0"}, crtc0);
    Mark();
    RunningTool run(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, night0); })) << run.Err();
    x->WriteGamma(crtc0, x->Marker(crtc0));
    EXPECT_EQ(x->ReadGamma(crtc0), x->Marker(crtc0));
    const auto reset = Clock::now();
    EXPECT_TRUE(Within(std::chrono::milliseconds(5000), [&] { return Shows(crtc0, night0); })) << run.Err();
    EXPECT_LT(Clock::now() - reset, std::chrono::milliseconds(5000));
    EXPECT_NE(run.Err().find("the ramp of DUMMY0 was changed by another program"), std::string::npos) << run.Err();
}

TEST_F(RunLoop, AnOutputLitLaterGetsItsOwnRamp) {
    const Gamma night1 = Reference({"set", "3400", "--output", "DUMMY1"}, crtc1);
    x->DarkenOutput("DUMMY1");
    const Gamma night0 = Reference({"set", "3400"}, crtc0);
    Mark();
    RunningTool run(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, night0); })) << run.Err();
    std::string why;
    const RRCrtc lit = x->LightOutput("DUMMY1", &why);
    ASSERT_NE(lit, 0u) << why;
    // Its own profile's calibration under the night's gains, as set makes it.
    EXPECT_TRUE(Within(std::chrono::milliseconds(5000), [&] { return Shows(lit, night1); })) << run.Err();
    EXPECT_TRUE(Shows(crtc0, night0));
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
}

TEST_F(RunLoop, Sigusr1TogglesBetweenTheScheduleAndTheCalibration) {
    const Gamma calibration1 = Reference({"reset", "--output", "DUMMY1"}, crtc1);
    const Gamma night1 = Reference({"set", "3400", "--output", "DUMMY1"}, crtc1);
    ASSERT_NE(calibration1, night1);
    Mark();
    RunningTool run(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc1, night1); })) << run.Err();
    run.Signal(SIGUSR1);
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc1, calibration1); })) << run.Err();
    run.Signal(SIGUSR1);
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc1, night1); })) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
}

TEST_F(RunLoop, ASecondInstanceOnTheSameDisplayIsRefused) {
    const Gamma night0 = Reference({"set", "3400", "--output", "DUMMY0"}, crtc0);
    Mark();
    RunningTool first(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, night0); })) << first.Err();
    const Gamma before = x->ReadGamma(crtc0);
    const cli::ToolRun second = cli::RunTool({"run", "--dusk", "19:00-20:00", "--dawn", "06:00-07:00"});
    EXPECT_EQ(second.exitCode, 1) << second.err;
    ASSERT_EQ(second.ErrLines().size(), 1u) << second.err;
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("process " + std::to_string(first.pid())), std::string::npos) << second.err;
    EXPECT_EQ(x->ReadGamma(crtc0), before);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(std::chrono::milliseconds(5000)), 0) << first.Err();
}

TEST_F(RunLoop, SighupReadsTheConfigurationAgain) {
    const Gamma warm0 = Reference({"set", "3400", "--output", "DUMMY0"}, crtc0);
    const Gamma mild0 = Reference({"set", "4500", "--output", "DUMMY0"}, crtc0);
    const std::string file = config.At("ambrel/ambrel.conf");
    // A mistake in the file: exit code 2, its line named, nothing on the screen.
    Mark();
    const Gamma held0 = x->ReadGamma(crtc0), held1 = x->ReadGamma(crtc1);
    config.Write("ambrel/ambrel.conf", std::string("[run]\nlocation = 52.52:13.40\ntemperatures = 6500:340\n"));
    const cli::ToolRun refused = cli::RunTool({"run", "--at", "2026-12-24T23:00:00Z"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, file + ":3: night temperature '340' lies outside 1667 to 25000 K\n");
    EXPECT_EQ(x->ReadGamma(crtc0), held0);

    config.Write("ambrel/ambrel.conf", std::string("[run]\nlocation = 52.52:13.40\ntemperatures = 6500:3400\n"));
    RunningTool run({"run", "--at", "2026-12-24T23:00:00Z", "--fade", "0.2"});
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, warm0); })) << run.Err();
    ASSERT_NE(x->ReadGamma(crtc1), held1);
    // Milder, and DUMMY0 alone: DUMMY1 gets back what it held.
    config.Write("ambrel/ambrel.conf",
                 std::string("[run]\nlocation = 52.52:13.40\ntemperatures = 6500:4500\noutput = DUMMY0\n"));
    run.Signal(SIGHUP);
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, mild0); })) << run.Err();
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc1, held1); })) << run.Err();
    // A mistake on SIGHUP keeps what is in force, and says where it is.
    config.Write("ambrel/ambrel.conf", std::string("[run]\nlocation = 52.52\n"));
    run.Signal(SIGHUP);
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] {
        return run.Err().find(file + ":2: location '52.52' is not LAT:LON") != std::string::npos;
    })) << run.Err();
    EXPECT_TRUE(Shows(crtc0, mild0));
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
}

// The top entry of the blue plane: it falls as the screen warms.
int BlueTop(const Gamma& g) { return g.plane[2].empty() ? -1 : g.plane[2].back(); }

TEST_F(RunLoop, ASimulatedDuskWarmsMonotonicallyInSmallSteps) {
    // The blue top at every 500 K from 6500 down to 4500, as set makes it.
    std::vector<int> tops;
    for (int kelvin = 6500; kelvin >= 4500; kelvin -= 500) {
        tops.push_back(BlueTop(Reference({"set", std::to_string(kelvin), "--output", "DUMMY0"}, crtc0)));
    }
    const Gamma day0 = Reference({"set", "6500", "--output", "DUMMY0"}, crtc0);
    const Gamma night0 = Reference({"set", "4500", "--output", "DUMMY0"}, crtc0);
    Mark();
    int largest500 = 0;
    for (size_t i = 1; i < tops.size(); ++i) largest500 = std::max(largest500, tops[i - 1] - tops[i]);
    // A 50 K step moves the blue top by a tenth of the largest 500 K span, give or take the curvature.
    const int bound50 = largest500 / 10 + largest500 / 20;

    // A ten-minute dusk from 23:00, sixty times faster: ten seconds.
    RunningTool run({"run", "--dusk", "23:00-23:10", "--dawn", "06:00-06:10", "--at", "2026-12-24T22:59:00Z",
                     "--speed", "60", "--fade", "0"});
    ASSERT_TRUE(Within(std::chrono::milliseconds(2000), [&] { return Shows(crtc0, day0); })) << run.Err();
    std::vector<int> seen = {BlueTop(day0)};
    const auto end = Clock::now() + std::chrono::seconds(14);
    while (Clock::now() < end && !Shows(crtc0, night0)) {
        const int top = BlueTop(x->ReadGamma(crtc0));
        if (top != seen.back()) seen.push_back(top);
    }
    EXPECT_TRUE(Shows(crtc0, night0)) << run.Err();
    // 2000 K in steps of at most 50 K: 40 writes at least, each warmer.
    EXPECT_GE(seen.size(), 41u);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_LT(seen[i], seen[i - 1]) << "step " << i;
        EXPECT_LE(seen[i - 1] - seen[i], bound50) << "step " << i;
    }
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
}

TEST_F(RunLoop, TheDisplayGoingAwayEndsItWithOneLine) {
    RunningTool run(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return run.Err().find("night") != std::string::npos; }))
        << run.Err();
    // The suite's server stopped under it (the test's own connection first),
    // and started again for the tests after this one.
    x->SetOutputIccProfile(dummy1, "");
    x.reset();
    server->Stop();
    const int code = run.Wait(std::chrono::milliseconds(8000));
    std::string why;
    const bool again = server->Start(&why);
    EXPECT_EQ(code, 1) << run.Err();
    const std::string err = run.Err();
    const std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
    EXPECT_NE(last.find("went away"), std::string::npos) << err;
    ASSERT_TRUE(again) << why;
}

TEST_F(RunLoop, NoDisplayIsOneLine) {
    const struct {
        const char* display;
        const char* wayland;
        const char* reason;
    } cases[] = {
        {nullptr, nullptr, "DISPLAY is not set"},
        {nullptr, "wayland-0", "this Wayland compositor (wayland-0) is not reached"},
    };
    for (const auto& c : cases) {
        unsetenv("DISPLAY");
        if (c.wayland != nullptr) setenv("WAYLAND_DISPLAY", c.wayland, 1);
        const cli::ToolRun run = cli::RunTool(kNight);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        unsetenv("WAYLAND_DISPLAY");
    }
    // A display that takes the connection and never answers: cut off by the deadline.
    SilentDisplay silent;
    std::string why;
    ASSERT_TRUE(silent.Listen(SilentKind::kAbstractSocket, &why)) << why;
    setenv("DISPLAY", silent.name().c_str(), 1);
    const auto start = Clock::now();
    const cli::ToolRun run = cli::RunTool(kNight);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("the display did not answer"), std::string::npos) << run.err;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
}

}  // namespace
