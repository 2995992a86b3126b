#include "screen/ramp_range_fit.h"

#include <cmath>
#include <cstdlib>

namespace ambrel_tool {
namespace {

// Halvings of the share: 2^-30 is far finer than one step of an entry.
constexpr int kMostHalvings = 30;

ColorRamp Identity() {
    ColorRamp r{};
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) r.plane[c][i] = static_cast<uint16_t>(i * 256);
    }
    return r;
}

ColorRamp Mix(const ColorRamp& base, const ColorRamp& asked, double share) {
    ColorRamp r{};
    for (int c = 0; c < AMBREL_RAMP_PLANES; ++c) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            const double b = base.plane[c][i];
            const double v = b + share * (static_cast<double>(asked.plane[c][i]) - b);
            r.plane[c][i] = static_cast<uint16_t>(std::lround(v));
        }
    }
    return r;
}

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
    const ColorRamp base = fit.fromIdentity ? Identity() : calibration;
    // Each entry's distance from the identity's is convex in the share, so
    // the shares that fit are one interval from 0: bisect its end.
    double low = 0.0, high = 1.0;
    ColorRamp best = base;
    for (int n = 0; n < kMostHalvings; ++n) {
        const double middle = 0.5 * (low + high);
        const ColorRamp mixed = Mix(base, asked, middle);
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
