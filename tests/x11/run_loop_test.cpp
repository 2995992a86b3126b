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

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
std::string CalibratedProfile(double blueTop = 0.955) {
    MakerProfileOptions o;
    const double curve[3] = {1.05, 1.0, 0.93}, top[3] = {1.0, 0.982, blueTop};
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
        x->SetRootIccProfile("");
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
                     "--speed", "60", "--fade", "0", "--temperatures", "6500:4500"});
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

// The largest difference of one entry between two ramps of one size.
int Distance(const Gamma& a, const Gamma& b) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
        if (a.plane[c].size() != b.plane[c].size()) return 65536;
        for (size_t i = 0; i < a.plane[c].size(); ++i) worst = std::max(worst, std::abs(a.plane[c][i] - b.plane[c][i]));
    }
    return worst;
}

// The identity a reset by another program puts on a CRTC.
Gamma Identity(size_t size) {
    Gamma g;
    for (int c = 0; c < 3; ++c) {
        for (size_t i = 0; i < size; ++i) g.plane[c].push_back(uint16_t(std::lround(65535.0 * i / (size - 1))));
    }
    return g;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(RunLoop, AnOutputSwitchedOffAndOnGetsBackWhatItHeldAtFirstSight) {
    const Gamma night1 = Reference({"set", "3400", "--output", "DUMMY1"}, crtc1);
    Mark();
    const Gamma held1 = x->ReadGamma(crtc1);
    RunningTool run(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc1, night1); })) << run.Err();
    // Dark and lit again: its CRTC still holds the night ramp when run sees it again.
    x->DarkenOutput("DUMMY1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string why;
    const RRCrtc lit = x->LightOutput("DUMMY1", &why);
    ASSERT_NE(lit, 0u) << why;
    ASSERT_TRUE(Within(std::chrono::milliseconds(5000), [&] { return Shows(lit, night1); })) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
    EXPECT_EQ(x->ReadGamma(lit), held1);
}

// A run killed (a crash; a unit's Restart= starts the next one): the next
// run's clean stop puts back what the screen held before the first.
TEST_F(RunLoop, AfterACrashTheNextRunPutsBackWhatWasHeldBeforeEither) {
    const Gamma night0 = Reference({"set", "3400", "--output", "DUMMY0"}, crtc0);
    const Gamma night1 = Reference({"set", "3400", "--output", "DUMMY1"}, crtc1);
    Mark();
    const Gamma held0 = x->ReadGamma(crtc0), held1 = x->ReadGamma(crtc1);
    {
        RunningTool crashed(kNight);
        ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, night0) && Shows(crtc1, night1); }))
            << crashed.Err();
        crashed.Signal(SIGKILL);
        EXPECT_EQ(crashed.Wait(std::chrono::milliseconds(3000)), 128 + SIGKILL);
    }
    RunningTool next(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return next.Err().find("night") != std::string::npos; }))
        << next.Err();
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, night0) && Shows(crtc1, night1); }))
        << next.Err();
    // While it runs it says what it shows for ambrel status.
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] {
        return ambrel_cli_test::ReadFileBytes(runtime.At("ambrel/run-local-" + server->name().substr(1) + ".status"))
                   .find("period night") != std::string::npos;
    }));
    next.Signal(SIGTERM);
    EXPECT_EQ(next.Wait(std::chrono::milliseconds(5000)), 0) << next.Err();
    EXPECT_EQ(x->ReadGamma(crtc0), held0);
    EXPECT_EQ(x->ReadGamma(crtc1), held1);
    // A clean stop leaves nothing for a next run to go by.
    EXPECT_EQ(access(runtime.At("ambrel-run-local-" + server->name().substr(1) + ".held").c_str(), F_OK), -1);
    EXPECT_EQ(access(runtime.At("ambrel/run-local-" + server->name().substr(1) + ".status").c_str(), F_OK), -1);

    // Without a state to go by, a night ramp found on a CRTC is ours: its calibration goes back.
    const Gamma calibration1 = Reference({"reset", "--output", "DUMMY1"}, crtc1);
    Reference({"set", "3400", "--output", "DUMMY1"}, crtc1);
    RunningTool found(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return found.Err().find("night") != std::string::npos; }))
        << found.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    found.Signal(SIGTERM);
    EXPECT_EQ(found.Wait(std::chrono::milliseconds(5000)), 0) << found.Err();
    EXPECT_EQ(x->ReadGamma(crtc1), calibration1);
}

// A program that writes its own ramp every second: put back once, then left
// alone with one line; its reset is the sign it is done, and is put back.
TEST_F(RunLoop, AnotherProgramThatKeepsWritingItsRampIsLeftAlone) {
    const Gamma calibration0 = Reference({"reset", "--output", "DUMMY0"}, crtc0);
    const Gamma night0 = Reference({"set", "3400", "--output", "DUMMY0"}, crtc0);
    Mark();
    RunningTool run(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, night0); })) << run.Err();
    const Gamma theirs = x->Marker(crtc0);
    int flips = 0;
    for (int second = 0; second < 12; ++second) {
        x->WriteGamma(crtc0, theirs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (!Shows(crtc0, theirs)) ++flips;
    }
    EXPECT_LE(flips, 2) << run.Err();
    EXPECT_EQ(Count(run.Err(), "DUMMY0: another program keeps setting its ramps; leaving it alone"), 1u) << run.Err();
    // Its reset: the night is back within 5 s.
    x->WriteGamma(crtc0, Identity(theirs.plane[0].size()));
    EXPECT_TRUE(Within(std::chrono::milliseconds(5000), [&] { return Shows(crtc0, night0); })) << run.Err();
    // And a reset alone, however often, is put back each time.
    for (int time = 0; time < 2; ++time) {
        x->WriteGamma(crtc0, Identity(theirs.plane[0].size()));
        EXPECT_TRUE(Within(std::chrono::milliseconds(5000), [&] { return Shows(crtc0, night0); })) << run.Err();
    }
    // Left alone again, then asked for by the user: SIGUSR1's calibration reaches it at once.
    for (int time = 0; time < 2; ++time) {
        x->WriteGamma(crtc0, theirs);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ASSERT_TRUE(Shows(crtc0, theirs)) << run.Err();
    EXPECT_EQ(Count(run.Err(), "DUMMY0: another program keeps setting its ramps; leaving it alone"), 2u) << run.Err();
    run.Signal(SIGUSR1);
    EXPECT_TRUE(Within(std::chrono::milliseconds(2000), [&] { return Shows(crtc0, calibration0); }))
        << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
}

TEST_F(RunLoop, ANewProfileOnTheRootWindowOrAnOutputIsTakenWithoutSighup) {
    const Gamma night0 = Reference({"set", "3400", "--output", "DUMMY0"}, crtc0);
    const Gamma night1 = Reference({"set", "3400", "--output", "DUMMY1"}, crtc1);
    x->SetRootIccProfile(CalibratedProfile(0.9));
    x->SetOutputIccProfile(dummy1, CalibratedProfile(0.85));
    const Gamma rooted0 = Reference({"set", "3400", "--output", "DUMMY0"}, crtc0);
    const Gamma other1 = Reference({"set", "3400", "--output", "DUMMY1"}, crtc1);
    x->SetRootIccProfile("");
    x->SetOutputIccProfile(dummy1, CalibratedProfile());
    ASSERT_NE(rooted0, night0);
    ASSERT_NE(other1, night1);
    Mark();
    RunningTool run(kNight);
    ASSERT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Shows(crtc0, night0) && Shows(crtc1, night1); }))
        << run.Err();
    x->SetRootIccProfile(CalibratedProfile(0.9));
    EXPECT_TRUE(Within(std::chrono::milliseconds(5000), [&] { return Shows(crtc0, rooted0); })) << run.Err();
    x->SetOutputIccProfile(dummy1, CalibratedProfile(0.85));
    EXPECT_TRUE(Within(std::chrono::milliseconds(5000), [&] { return Shows(crtc1, other1); })) << run.Err();
    x->SetRootIccProfile("");
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
}

// A fade from the calibration starts at it: every ramp on the way lies
// between the calibration and the end, entry by entry, and the first step
// is no larger than the others. DUMMY0 has no profile: its white, D65, lies
// off the locus, and a fade through the locus point of its temperature
// would first tint it and then take the tint back.
TEST_F(RunLoop, AFadeFromTheCalibrationStartsAtItInEvenSteps) {
    const struct {
        const char* output;
        const char* kelvin;
        const char* at;
    } cases[] = {
        {"DUMMY1", "3400", "2026-12-24T23:00:00Z"},
        {"DUMMY0", "3400", "2026-12-24T23:00:00Z"},
        {"DUMMY0", "6000", "2026-12-24T12:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " to " + c.kelvin + " K");
        const RRCrtc crtc = std::string(c.output) == "DUMMY0" ? crtc0 : crtc1;
        const Gamma calibration = Reference({"reset", "--output", c.output}, crtc);
        const Gamma end = Reference({"set", c.kelvin, "--output", c.output}, crtc);
        Mark();
        const Gamma held = x->ReadGamma(crtc);
        RunningTool run({"run", "--location", "52.52:13.40", "--at", c.at, "--temperatures",
                         std::string(c.kelvin) + ":" + c.kelvin, "--fade", "3", "--output", c.output});
        std::vector<Gamma> seen;
        const auto until = Clock::now() + std::chrono::seconds(8);
        while (Clock::now() < until && !Shows(crtc, end)) {
            const Gamma g = x->ReadGamma(crtc);
            if (g != held && (seen.empty() || g != seen.back())) seen.push_back(g);
        }
        seen.push_back(x->ReadGamma(crtc));
        ASSERT_EQ(seen.back(), end) << run.Err();
        ASSERT_GE(seen.size(), 20u);
        std::vector<int> steps;
        for (size_t i = 1; i < seen.size(); ++i) steps.push_back(Distance(seen[i - 1], seen[i]));
        std::sort(steps.begin(), steps.end());
        // No larger than twice the largest step after it, give or take the
        // rounding of two entries: the fade keeps to the clock, so a loop
        // slowed by a loaded machine (or a sanitizer) writes a step or two at
        // once, and a read may miss one. A start off the calibration's way
        // shows in the bound on every ramp below.
        EXPECT_LE(Distance(calibration, seen[0]), 2 * steps.back() + 4) << "median step " << steps[steps.size() / 2];
        int outside = 0;
        for (const Gamma& g : seen) {
            for (int p = 0; p < 3; ++p) {
                for (size_t i = 0; i < g.plane[p].size(); ++i) {
                    const int low = std::min(calibration.plane[p][i], end.plane[p][i]);
                    const int high = std::max(calibration.plane[p][i], end.plane[p][i]);
                    outside = std::max({outside, low - g.plane[p][i], g.plane[p][i] - high});
                }
            }
        }
        EXPECT_LE(outside, 2);
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 0) << run.Err();
    }
}

// A period at the calibration shows reset's ramp at the period's
// brightness: each entry the calibration's times the brightness.
TEST_F(RunLoop, ADayAtTheCalibrationShowsItAtTheDaysBrightness) {
    const Gamma calibration1 = Reference({"reset", "--output", "DUMMY1"}, crtc1);
    Mark();
    RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T12:00:00Z", "--temperatures",
                     "calibration:3400", "--brightness", "0.8:1", "--fade", "0.5", "--output", "DUMMY1"});
    Gamma dimmed = calibration1;
    for (auto& plane : dimmed.plane) {
        for (uint16_t& v : plane) v = uint16_t(std::lround(v * 0.8));
    }
    // Within 2 of each entry: where rounding would merge two levels the
    // calibration keeps apart, one is moved a step.
    EXPECT_TRUE(Within(std::chrono::milliseconds(3000), [&] { return Distance(x->ReadGamma(crtc1), dimmed) <= 2; }))
        << run.Err() << Distance(x->ReadGamma(crtc1), dimmed);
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
        {nullptr, "wayland-0", "no Wayland compositor at wayland-0"},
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
