#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colorimetry/cct_conversions.h"
#include "colorimetry/warning_flags.h"
#include "support/host_library.h"

using namespace ambrel;

namespace {

struct LocusCase {
    const char* name;
    Chromaticity (*fn)(int32_t);
    int32_t t;
    double x, y;
};

TEST(CctConversions, ReferenceValuesToSixDecimals) {
    const LocusCase cases[] = {
        {"daylight 6504", DaylightLocusChromaticity, 6504, 0.312714, 0.329119},
        {"planckian 6504", PlanckianLocusChromaticity, 6504, 0.313432, 0.323602},
        {"target 6504", TargetWhiteFromCct, 6504, 0.312033, 0.334356},
        {"daylight 7000", DaylightLocusChromaticity, 7000, 0.305357, 0.321646},
        {"planckian 2222", PlanckianLocusChromaticity, 2222, 0.503188, 0.415251},
    };
    for (const LocusCase& c : cases) {
        const Chromaticity r = c.fn(c.t);
        EXPECT_NEAR(r.x, c.x, 5e-7) << c.name;
        EXPECT_NEAR(r.y, c.y, 5e-7) << c.name;
    }
}

TEST(CctConversions, EstimateOfKnownWhites) {
    warningFlags = 0;
    EXPECT_EQ(EstimateCct({0.3127, 0.329}), 6504);
    const Chromaticity d65 = ChromaticityFromXYZ({0.950469, 1.0, 1.08883});
    EXPECT_NEAR(d65.x, 0.312726, 5e-7);
    EXPECT_NEAR(d65.y, 0.329023, 5e-7);
    EXPECT_EQ(EstimateCct(d65), 6502);
    EXPECT_EQ(warningFlags, 0);
}

}  // namespace
