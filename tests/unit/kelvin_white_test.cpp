#include <gtest/gtest.h>

#include <cmath>

#include "colorimetry/cct_conversions.h"
#include "colorimetry/kelvin_white.h"
#include "colorimetry/warning_flags.h"
#include "support/host_library.h"

using namespace ambrel;
using ambrel_test::CaptureStdout;

namespace {

double UvDistance(const Chromaticity& a, const Chromaticity& b) {
    const UcsPoint p = UcsFromChromaticity(a), q = UcsFromChromaticity(b);
    return std::hypot(p.u - q.u, p.v - q.v);
}

TEST(KelvinWhite, EachLocusOnItsOwnSide) {
    for (int32_t t : {1667, 2700, 3400, 4000}) {
        const Chromaticity w = KelvinWhite(t), p = PlanckianLocusChromaticity(t);
        EXPECT_EQ(w.x, p.x) << t;
        EXPECT_EQ(w.y, p.y) << t;
    }
    for (int32_t t : {5000, 5500, 6504, 9300, 25000}) {
        const Chromaticity w = KelvinWhite(t), d = DaylightLocusChromaticity(t);
        EXPECT_EQ(w.x, d.x) << t;
        EXPECT_EQ(w.y, d.y) << t;
    }
    // 6504 K is D65 (x 0.3127, y 0.3290) to the precision the standard gives it.
    EXPECT_NEAR(KelvinWhite(6504).x, 0.3127, 5e-5);
    EXPECT_NEAR(KelvinWhite(6504).y, 0.3290, 5e-4);
}

TEST(KelvinWhite, BetweenTheLociTheBlendInUv) {
    for (int32_t t : {4001, 4250, 4500, 4750, 4999}) {
        const double w = (t - 4000) / 1000.0;
        const UcsPoint p = UcsFromChromaticity(PlanckianLocusChromaticity(t));
        const UcsPoint d = UcsFromChromaticity(DaylightLocusChromaticity(t));
        const UcsPoint got = UcsFromChromaticity(KelvinWhite(t));
        EXPECT_NEAR(got.u, (1 - w) * p.u + w * d.u, 1e-12) << t;
        EXPECT_NEAR(got.v, (1 - w) * p.v + w * d.v, 1e-12) << t;
    }
    // No jump where one rule hands over to the next: a kelvin moves the white
    // by well under what one can see (the loci are 0.003 apart there).
    EXPECT_LT(UvDistance(KelvinWhite(4000), KelvinWhite(4001)), 1e-4);
    EXPECT_LT(UvDistance(KelvinWhite(4999), KelvinWhite(5000)), 1e-4);
}

TEST(KelvinWhite, OutsideTheRangeEachLocusHoldsItsEndQuietly) {
    warningFlags = 0;
    const std::string printed = CaptureStdout([] {
        EXPECT_EQ(KelvinWhite(1000).x, KelvinWhite(1667).x);
        EXPECT_EQ(KelvinWhite(40000).y, KelvinWhite(25000).y);
    });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(warningFlags, 0);
}

}  // namespace
