// `ambrel run` on a real wlroots compositor: it holds each output's gamma
// control for its life, follows SIGUSR1, gives an output added while it
// runs its ramp, keeps a second run off without letting it near the
// controls, lets go at SIGTERM, and ends when the compositor does.
#include <signal.h>

#include <algorithm>
#include <string>
#include <thread>

#include "wayland/expected_ramps.h"
#include "wayland/wlroots_suite.h"

namespace ambrel_wayland_test {
namespace {

using namespace std::chrono_literals;
using ambrel_x11_test::Farthest;
using ambrel_x11_test::Gamma;

// Night by the clock at this instant, for hours yet.
const std::vector<std::string> kNightRun = {
    "run", "--dusk", "19:00-20:00", "--dawn", "06:30-07:30", "--temperatures", "6500:3400",
    "--at", "2026-12-24T23:00:00Z", "--fade", "0"};

class WlrootsRun : public WlrootsSuite {
protected:
    // Every entry within 1 of the reference ramp.
    bool Holds(const std::string& output, const Gamma& want) const {
        const GammaRecord got = Record(output);
        return got.kind == GammaRecord::kTable && Farthest(got.table, want) <= 1;
    }
    // The calibration: the identity table, or the compositor's own (reset).
    bool AtCalibration(const std::string& output, int size) const {
        const GammaRecord got = Record(output);
        return got.kind == GammaRecord::kReset ||
               (got.kind == GammaRecord::kTable && Farthest(got.table, Calibration(size)) <= 1);
    }
    void ExpectNight(const char* when) const {
        for (const HeadlessOutput& output : kHeadlessOutputs) {
            EXPECT_TRUE(Within(5s, [&] { return Holds(output.name, RampAt(3400, output.gammaSize)); }))
                << when << ", " << output.name << ": " << Describe(Record(output.name));
        }
    }
};

TEST_F(WlrootsRun, HoldsTheNightThroughToggleASecondRunAndAnAddedOutputUntilSigterm) {
    ASSERT_NO_FATAL_FAILURE(StartCompositor());
    std::unique_ptr<UserProgram> run = StartTool(kNightRun);
    ASSERT_TRUE(run->started());
    ExpectNight("at start");
    ASSERT_FALSE(HasFailure()) << run->Err();

    run->Signal(SIGUSR1);
    for (const HeadlessOutput& output : kHeadlessOutputs) {
        EXPECT_TRUE(Within(5s, [&] { return AtCalibration(output.name, output.gammaSize); }))
            << "toggled, " << output.name << ": " << Describe(Record(output.name));
    }
    run->Signal(SIGUSR1);
    ExpectNight("toggled back");

    // A second run on the same display ends at once naming the first, and
    // never asks for the controls the first one holds.
    const ambrel_cli_test::ToolRun second = Tool(kNightRun);
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_NE(second.err.find("ambrel run (process " + std::to_string(run->pid()) + ")"), std::string::npos)
        << second.err;
    std::this_thread::sleep_for(300ms);
    ExpectNight("after a second run");

    std::string answer;
    ASSERT_TRUE(compositor_->Swaymsg({"create_output"}, &answer)) << answer;
    EXPECT_TRUE(Within(5s, [&] { return Holds("HEADLESS-4", RampAt(3400, 256)); }))
        << "the added output: " << Describe(Record("HEADLESS-4")) << "\n" << run->Err();

    ASSERT_TRUE(run->Running()) << run->Err();
    run->Signal(SIGTERM);
    EXPECT_EQ(run->Wait(10s), 0) << run->Err();
    for (const char* output : {"HEADLESS-1", "HEADLESS-2", "HEADLESS-3", "HEADLESS-4"}) {
        EXPECT_TRUE(Within(5s, [&] { return Record(output).kind == GammaRecord::kReset; }))
            << "after SIGTERM, " << output << ": " << Describe(Record(output));
    }
}

TEST_F(WlrootsRun, EndsWithOneLineWhenTheCompositorGoesAway) {
    ASSERT_NO_FATAL_FAILURE(StartCompositor());
    std::unique_ptr<UserProgram> run = StartTool(kNightRun);
    ExpectNight("at start");
    ASSERT_FALSE(HasFailure()) << run->Err();
    const std::string before = run->Err();

    compositor_->Kill();
    EXPECT_EQ(run->Wait(10s), 1) << run->Err();
    const std::string after = run->Err().substr(before.size());
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1) << after;
    // It says what went away, by the compositor's own name.
    EXPECT_NE(after.find("compositor"), std::string::npos) << after;
    EXPECT_NE(after.find(program()), std::string::npos) << after;
}

}  // namespace
}  // namespace ambrel_wayland_test
