// The plan of a fade between two ramps (from or to a calibration).
#include <gtest/gtest.h>

#include "run/fade_plan.h"

namespace ambrel_tool {
namespace {

// Between two ramps: steps by the largest entry's change, at most 60 a
// second, none finer than 16 levels.
TEST(FadePlan, ARampFadeStepsByTheLargestChange) {
    const struct {
        double seconds;
        int change, steps;
    } cases[] = {
        {3.0, 20000, 180}, {3.0, 800, 50}, {3.0, 5, 1}, {0.0, 20000, 1}, {3.0, 0, 1},
    };
    for (const auto& c : cases) {
        const FadePlan plan = PlanRampFade(c.seconds, c.change);
        EXPECT_EQ(plan.steps, c.steps) << c.seconds << " s, " << c.change;
        EXPECT_DOUBLE_EQ(plan.duration, c.change > 0 ? c.seconds : 0.0);
    }
}

}  // namespace
}  // namespace ambrel_tool
