#include "run/fade_plan.h"

#include <algorithm>
#include <cmath>

namespace ambrel_tool {
namespace {

// Finer steps than these change nothing one can see; they would only cost writes.
constexpr double kFinestKelvin = 1.0;
constexpr double kFinestBrightness = 0.001;
constexpr double kFinestEntry = 16.0;  // of 65535: a 12-bit panel's level

}  // namespace

FadePlan PlanFade(double fadeSeconds, double fromKelvin, double toKelvin, double fromBrightness,
                  double toBrightness) {
    FadePlan plan;
    const double kelvin = std::fabs(toKelvin - fromKelvin);
    const double brightness = std::fabs(toBrightness - fromBrightness);
    if (!(fadeSeconds > 0.0) || (kelvin == 0.0 && brightness == 0.0)) return plan;

    const double wanted = std::max(std::ceil(kelvin / kFinestKelvin), std::ceil(brightness / kFinestBrightness));
    const double allowed = std::max(1.0, std::floor(fadeSeconds * kMaxWritesPerSecond));
    double steps = std::max(1.0, std::min(wanted, allowed));
    plan.duration = fadeSeconds;
    if (fadeSeconds >= 1.0 && kelvin / steps > kMaxFadeStepKelvin) {
        steps = std::ceil(kelvin / kMaxFadeStepKelvin);
        plan.duration = steps / kMaxWritesPerSecond;
    }
    plan.steps = static_cast<int>(steps);
    return plan;
}

FadePlan PlanRampFade(double fadeSeconds, int largestChange) {
    FadePlan plan;
    if (!(fadeSeconds > 0.0) || largestChange <= 0) return plan;
    const double wanted = std::ceil(static_cast<double>(largestChange) / kFinestEntry);
    const double allowed = std::max(1.0, std::floor(fadeSeconds * kMaxWritesPerSecond));
    plan.steps = static_cast<int>(std::max(1.0, std::min(wanted, allowed)));
    plan.duration = fadeSeconds;
    return plan;
}

double FadeStepTime(const FadePlan& plan, int step) {
    return plan.duration * static_cast<double>(step) / static_cast<double>(plan.steps);
}

double FadeStepFraction(const FadePlan& plan, int step) {
    return static_cast<double>(step) / static_cast<double>(plan.steps);
}

}  // namespace ambrel_tool
