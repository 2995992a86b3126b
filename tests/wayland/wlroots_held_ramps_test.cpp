// While ambrel holds a Wayland display's ramps (run, or set in the
// foreground), the other commands leave them alone. wlroots 0.15 answers a
// second client's request for an output's gamma control by withdrawing the
// control that output already has (and resetting the output), so a command
// that only looks must not ask for controls while the holder holds them.
#include <signal.h>

#include <string>
#include <thread>

#include "wayland/expected_ramps.h"
#include "wayland/wlroots_suite.h"

namespace ambrel_wayland_test {
namespace {

using namespace std::chrono_literals;
using ambrel_x11_test::Farthest;

using WlrootsHeldRamps = WlrootsSuite;

TEST_F(WlrootsHeldRamps, OutputsAndResetWhileAHolderHoldsLeaveItsRampsOnTheOutputs) {
    ASSERT_NO_FATAL_FAILURE(StartCompositor());
    const std::vector<std::string> holders[] = {
        {"run", "--dusk", "19:00-20:00", "--dawn", "06:30-07:30", "--temperatures", "6500:3400", "--at",
         "2026-12-24T23:00:00Z", "--fade", "0"},
        {"set", "3400"}};
    for (const std::vector<std::string>& holderArgs : holders) {
        SCOPED_TRACE("held by ambrel " + holderArgs[0]);
        std::unique_ptr<UserProgram> holder = StartTool(holderArgs);
        const auto holding = [&] {
            for (const HeadlessOutput& output : kHeadlessOutputs) {
                const GammaRecord got = Record(output.name);
                if (got.kind != GammaRecord::kTable || Farthest(got.table, RampAt(3400, output.gammaSize)) > 1)
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(Within(10s, holding)) << holder->Err();
        const std::string saidBefore = holder->Err();

        // Each command that only looks, in turn, while the ramps are held.
        for (const std::vector<std::string>& look : {std::vector<std::string>{"reset"},
                                                     std::vector<std::string>{"outputs"},
                                                     std::vector<std::string>{"outputs", "--json"}}) {
            const std::string command = look.size() > 1 ? look[0] + " " + look[1] : look[0];
            const ambrel_cli_test::ToolRun run = Tool(look);
            EXPECT_EQ(run.exitCode, 0) << command << ": " << run.out << run.err;
            // Given a moment to show, a withdrawn control is a reset record.
            std::this_thread::sleep_for(300ms);
            EXPECT_TRUE(holding()) << "after " << command << ", HEADLESS-1: " << Describe(Record("HEADLESS-1"));
            EXPECT_EQ(holder->Err().substr(saidBefore.size()), "") << "after " << command;
        }
        ASSERT_TRUE(holder->Running()) << holder->Err();
        holder->Signal(SIGTERM);
        EXPECT_EQ(holder->Wait(10s), 0) << holder->Err();
    }
}

}  // namespace
}  // namespace ambrel_wayland_test
