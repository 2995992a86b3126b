#include "screen/ramp_range_fit.h"

#include <cmath>
#include <cstdlib>

#include "colorimetry/ramp_resample.h"
#include "screen/output_ramp.h"

namespace ambrel_tool {
namespace {

// Halvings of the share: 2^-30 is far finer than one step of an entry.
constexpr int kMostHalvings = 30;

}  // namespace

int RangeExcursion(const ColorRamp& ramp) {
    int most = 0;
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            const int d = std::abs(static_cast<int>(ramp.plane[c][i]) - i * 256);
            if (d > most) most = d;
        }
    }
    return most;
}

RangeFit FitRampToRange(const ColorRamp& asked, const ColorRamp& calibration, int bound) {
    RangeFit fit;
    fit.askedExcursion = RangeExcursion(asked);
    if (fit.askedExcursion <= bound) {
        fit.ramp = asked;
        fit.excursion = fit.askedExcursion;
        return fit;
    }
    fit.fitted = true;
    fit.fromIdentity = RangeExcursion(calibration) > bound;
    ColorRamp base = calibration;
    if (fit.fromIdentity) ambrel::FillIdentityRamp(base);
    // Each entry's distance from the identity's is convex in the share, so
    // the shares that fit are one interval from 0: bisect its end.
    double low = 0.0, high = 1.0;
    ColorRamp best = base;
    for (int n = 0; n < kMostHalvings; ++n) {
        const double middle = 0.5 * (low + high);
        const ColorRamp mixed = MixedRamp(base, asked, middle);
        const int e = RangeExcursion(mixed);
        if (e <= bound) {
            low = middle;
            best = mixed;
            if (e >= bound - kRangeFitMargin) break;
        } else {
            high = middle;
        }
    }
    fit.share = low;
    fit.ramp = best;
    fit.excursion = RangeExcursion(best);
    return fit;
}

}  // namespace ambrel_tool
