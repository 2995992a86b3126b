// The fade plan: even steps, at most 60 writes a second, no step above 50 K
// in a fade of a second or more.
#include <gtest/gtest.h>

#include <cmath>

#include "run/fade_plan.h"

namespace ambrel_tool {
namespace {

TEST(FadePlan, EvenStepsWithinTheBounds) {
    const struct {
        double seconds, fromKelvin, toKelvin, fromBrightness, toBrightness;
        int steps;
        double duration;
    } cases[] = {
        {2.0, 6500, 4500, 1.0, 1.0, 120, 2.0},    // 60 a second, 16.7 K each
        {2.0, 6500, 6470, 1.0, 1.0, 30, 2.0},     // no finer than 1 K
        {2.0, 6500, 6500, 1.0, 0.9, 100, 2.0},    // no finer than 0.001 of brightness
        {1.0, 25000, 1667, 1.0, 1.0, 467, 467.0 / 60.0},  // 50 K steps take longer than a second
        {0.5, 6500, 3000, 1.0, 1.0, 30, 0.5},     // under a second: only the rate holds
        {0.01, 6500, 3000, 1.0, 1.0, 1, 0.01},    // one step, at the end
        {0.0, 6500, 3000, 1.0, 0.5, 1, 0.0},      // none: at once
        {2.0, 4500, 4500, 0.8, 0.8, 1, 0.0},      // nothing changes
    };
    for (const auto& c : cases) {
        const FadePlan plan = PlanFade(c.seconds, c.fromKelvin, c.toKelvin, c.fromBrightness, c.toBrightness);
        EXPECT_EQ(plan.steps, c.steps) << c.seconds << " s " << c.fromKelvin << " -> " << c.toKelvin;
        EXPECT_NEAR(plan.duration, c.duration, 1e-9) << c.seconds << " s";
        const double kelvinStep = std::fabs(c.toKelvin - c.fromKelvin) / plan.steps;
        if (c.seconds >= 1.0) {
            EXPECT_LE(kelvinStep, kMaxFadeStepKelvin + 1e-9);
        }
        double last = 0.0;
        for (int k = 1; k <= plan.steps; ++k) {
            const double t = FadeStepTime(plan, k);
            // At most 60 writes a second, at equal intervals.
            if (k > 1 && plan.duration > 0.0) {
                EXPECT_GE(t - last, 1.0 / kMaxWritesPerSecond - 1e-9);
            }
            last = t;
        }
        EXPECT_DOUBLE_EQ(FadeStepFraction(plan, plan.steps), 1.0);
        EXPECT_DOUBLE_EQ(FadeStepTime(plan, plan.steps), plan.duration);
    }
}

}  // namespace
}  // namespace ambrel_tool
