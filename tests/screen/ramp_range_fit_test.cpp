// The fit of a ramp into the range Windows takes by default: every entry
// within 0x8000 of the identity's (i x 256). The ramps asked for are the
// tool's own (ComputeOutputRamp on the sRGB defaults); the bound is checked
// here entry by entry, not with the fit's own measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "screen/output_characterisation.h"
#include "screen/output_ramp.h"
#include "screen/ramp_range_fit.h"

namespace {

using ambrel_tool::FitRampToRange;
using ambrel_tool::RangeFit;

constexpr int kBound = 0x8000;
constexpr int kMargin = 0x800;

int FarthestFromIdentity(const ColorRamp& r) {
    int most = 0;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) most = std::max(most, std::abs(r.plane[c][i] - i * 256));
    }
    return most;
}

// Each entry of the fit lies between the base's and the asked one's (1 of
// rounding either way).
bool Between(const ColorRamp& base, const ColorRamp& fit, const ColorRamp& asked) {
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            const int lo = std::min(base.plane[c][i], asked.plane[c][i]) - 1;
            const int hi = std::max(base.plane[c][i], asked.plane[c][i]) + 1;
            if (fit.plane[c][i] < lo || fit.plane[c][i] > hi) return false;
        }
    }
    return true;
}

struct Case {
    int kelvin;
    double brightness;
    bool beyond;  // the asked ramp lies beyond the bound
};

TEST(RampRangeFit, AskedRampsFitOrEndJustUnderTheBound) {
    const Case cases[] = {
        {6500, 1.0, false}, {3400, 1.0, false}, {2000, 1.0, true}, {6500, 0.3, true}, {6500, 0.1, true},
        {2000, 0.3, true},
    };
    const ambrel_tool::OutputCharacterisation srgb = ambrel_tool::DefaultCharacterisation();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.kelvin) + " K at " + std::to_string(k.brightness));
        const ColorRamp asked = ambrel_tool::ComputeOutputRamp(srgb, k.kelvin, k.brightness).ramp;
        ASSERT_EQ(FarthestFromIdentity(asked) > kBound, k.beyond);
        const RangeFit fit = FitRampToRange(asked, srgb.calibration);
        EXPECT_EQ(fit.fitted, k.beyond);
        const int farthest = FarthestFromIdentity(fit.ramp);
        EXPECT_LE(farthest, kBound);
        if (!k.beyond) {
            EXPECT_EQ(0, std::memcmp(&fit.ramp, &asked, sizeof asked));
            EXPECT_EQ(fit.share, 1.0);
            continue;
        }
        EXPECT_GE(farthest, kBound - kMargin);
        EXPECT_GT(fit.share, 0.0);
        EXPECT_LT(fit.share, 1.0);
        EXPECT_FALSE(fit.fromIdentity);
        EXPECT_TRUE(Between(srgb.calibration, fit.ramp, asked));
        // Toward the asked white: the blue channel's top lies below the calibration's.
        EXPECT_LT(fit.ramp.plane[2][255], srgb.calibration.plane[2][255]);
    }
}

TEST(RampRangeFit, CalibrationBeyondTheBoundFitsFromTheIdentity) {
    // A 'vcgt' that holds blue at half: beyond the bound on its own.
    ColorRamp calibration{};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) calibration.plane[c][i] = static_cast<uint16_t>(c == 2 ? i * 64 : i * 256);
    }
    ASSERT_GT(FarthestFromIdentity(calibration), kBound);
    const RangeFit fit = FitRampToRange(calibration, calibration);
    EXPECT_TRUE(fit.fitted);
    EXPECT_TRUE(fit.fromIdentity);
    EXPECT_LE(FarthestFromIdentity(fit.ramp), kBound);
    EXPECT_GE(FarthestFromIdentity(fit.ramp), kBound - kMargin);
    EXPECT_EQ(fit.ramp.plane[0][200], 200 * 256);  // red untouched by the mix
}

}  // namespace
