// `ambrel set` and `reset` on a real wlroots compositor: set stays in the
// foreground holding its ramps, which the shim records as committed, and
// the compositor puts the calibration back when set lets go.
#include <signal.h>

#include <string>
#include <thread>

#include "wayland/expected_ramps.h"
#include "wayland/wlroots_suite.h"

namespace ambrel_wayland_test {
namespace {

using namespace std::chrono_literals;
using ambrel_x11_test::Farthest;

using WlrootsSet = WlrootsSuite;

TEST_F(WlrootsSet, HoldsTheRampOnEachOutputUntilSignalledThenEveryOutputIsReset) {
    struct Case {
        int kelvin;
        double brightness;
        int signal;  // that ends the hold
    };
    const Case cases[] = {{3400, 1.0, SIGTERM}, {5000, 0.6, SIGINT}};
    ASSERT_NO_FATAL_FAILURE(StartCompositor());
    for (const Case& c : cases) {
        SCOPED_TRACE("set " + std::to_string(c.kelvin) + " --brightness " + std::to_string(c.brightness));
        std::unique_ptr<UserProgram> set =
            StartTool({"set", std::to_string(c.kelvin), "--brightness", std::to_string(c.brightness)});
        ASSERT_TRUE(set->started());
        const char kHolding[] =
            "the compositor keeps these ramps while ambrel runs; Ctrl-C or SIGTERM puts the calibration back";
        ASSERT_TRUE(Within(10s, [&] { return (set->Out() + set->Err()).find(kHolding) != std::string::npos; }))
            << set->Out() << set->Err();

        for (const HeadlessOutput& output : kHeadlessOutputs) {
            const ambrel_x11_test::Gamma want = ambrel_x11_test::ExpectedRamp(
                ambrel_x11_test::kSrgb, ambrel_x11_test::DefaultGains(c.kelvin), c.brightness, output.gammaSize);
            GammaRecord got;
            // Each entry within 1 of the reference, resampled to the output's size.
            EXPECT_TRUE(Within(5s, [&] {
                got = Record(output.name);
                return got.kind == GammaRecord::kTable && Farthest(got.table, want) <= 1;
            })) << output.name << ": " << Describe(got)
                << (got.kind == GammaRecord::kTable ? ", farthest " + std::to_string(Farthest(got.table, want))
                                                    : "");
        }
        // Still in the foreground, still holding.
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(set->Running()) << set->Err();

        set->Signal(c.signal);
        EXPECT_EQ(set->Wait(10s), 0) << set->Err();
        for (const HeadlessOutput& output : kHeadlessOutputs) {
            EXPECT_TRUE(Within(5s, [&] { return Record(output.name).kind == GammaRecord::kReset; }))
                << output.name << ": " << Describe(Record(output.name));
        }
    }
}

TEST_F(WlrootsSet, ResetSaysTheCompositorRestoresWhenTheHolderEnds) {
    ASSERT_NO_FATAL_FAILURE(StartCompositor());
    const ambrel_cli_test::ToolRun alone = Tool({"reset"});
    EXPECT_EQ(alone.exitCode, 0) << alone.out << alone.err;
    EXPECT_NE((alone.out + alone.err).find("compositor"), std::string::npos) << alone.out << alone.err;
    for (const HeadlessOutput& output : kHeadlessOutputs) {
        EXPECT_EQ(Record(output.name).kind, GammaRecord::kNone) << output.name;
    }

    // With a set holding the ramps, reset names it.
    std::unique_ptr<UserProgram> set = StartTool({"set", "3400"});
    ASSERT_TRUE(Within(10s, [&] { return Record("HEADLESS-3").kind == GammaRecord::kTable; }))
        << set->Out() << set->Err();
    const ambrel_cli_test::ToolRun held = Tool({"reset"});
    EXPECT_NE((held.out + held.err).find("ambrel set (process " + std::to_string(set->pid()) + ")"),
              std::string::npos)
        << held.out << held.err;
}

// The compositor gives one gamma control an output: a second set gets its
// own only once the first has let go.
TEST_F(WlrootsSet, ASecondSetTakesOverFromTheFirst) {
    ASSERT_NO_FATAL_FAILURE(StartCompositor());
    std::unique_ptr<UserProgram> first = StartTool({"set", "3400"});
    ASSERT_TRUE(Within(10s, [&] {
        const GammaRecord got = Record("HEADLESS-3");
        return got.kind == GammaRecord::kTable && Farthest(got.table, RampAt(3400, 4096)) <= 1;
    })) << first->Out() << first->Err();

    std::unique_ptr<UserProgram> second = StartTool({"set", "5000"});
    EXPECT_EQ(first->Wait(10s), 0) << first->Err();
    for (const HeadlessOutput& output : kHeadlessOutputs) {
        GammaRecord got;
        EXPECT_TRUE(Within(5s, [&] {
            got = Record(output.name);
            return got.kind == GammaRecord::kTable && Farthest(got.table, RampAt(5000, output.gammaSize)) <= 1;
        })) << output.name << ": " << Describe(got) << "\n" << second->Out() << second->Err();
    }
    ASSERT_TRUE(second->Running()) << second->Out() << second->Err();
    second->Signal(SIGTERM);
    EXPECT_EQ(second->Wait(10s), 0) << second->Err();
}

}  // namespace
}  // namespace ambrel_wayland_test
