#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "colorimetry/cct_conversions.h"
#include "colorimetry/warning_flags.h"
#include "support/host_library.h"

using namespace ambrel;
using ambrel_test::CaptureStdout;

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

// Either side of each coefficient switch, to nine decimals. The neighbouring
// coefficient set lies 4.6e-7 (daylight) or 5e-6 (Planckian) away at these
// temperatures, so the tolerance below tells the branches apart. Values from an
// independent evaluation of the published polynomials.
TEST(CctConversions, CoefficientSwitchesAtTheirBoundaries) {
    const LocusCase cases[] = {
        {"daylight 7000 first set", DaylightLocusChromaticity, 7000, 0.305357431, 0.321646345},
        {"daylight 7001 second set", DaylightLocusChromaticity, 7001, 0.305343337, 0.321631717},
        {"planckian 2222 first y", PlanckianLocusChromaticity, 2222, 0.503187715, 0.415250931},
        {"planckian 2223 second y", PlanckianLocusChromaticity, 2223, 0.503085444, 0.415257729},
        {"planckian 4000 first x second y", PlanckianLocusChromaticity, 4000, 0.380528339,
         0.376733566},
        {"planckian 4001 second x third y", PlanckianLocusChromaticity, 4001, 0.380415396,
         0.376657869},
    };
    for (const LocusCase& c : cases) {
        const Chromaticity r = c.fn(c.t);
        EXPECT_NEAR(r.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(r.y, c.y, 1e-9) << c.name;
    }
}

TEST(CctConversions, LociClampSilently) {
    const std::string out = CaptureStdout([] {
        warningFlags = 0;
        const Chromaticity pairs[][2] = {
            {DaylightLocusChromaticity(3000), DaylightLocusChromaticity(4000)},
            {DaylightLocusChromaticity(30000), DaylightLocusChromaticity(25000)},
            {PlanckianLocusChromaticity(1000), PlanckianLocusChromaticity(1667)},
            {PlanckianLocusChromaticity(-5), PlanckianLocusChromaticity(1667)},
            {PlanckianLocusChromaticity(INT32_MAX), PlanckianLocusChromaticity(25000)},
        };
        for (const auto& p : pairs) {
            EXPECT_EQ(p[0].x, p[1].x);
            EXPECT_EQ(p[0].y, p[1].y);
        }
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(warningFlags, 0);
}

TEST(CctConversions, TargetWhiteClampsWithWarning) {
    struct Case {
        int32_t t, equivalent;
        const char* line;
        int32_t bit;
    };
    const Case cases[] = {
        {3999, 4000, "Warning!! CCT samller than 4000!!!\n", CctBelowRange},
        {INT32_MIN, 4000, "Warning!! CCT samller than 4000!!!\n", CctBelowRange},
        {4000, 4000, "", 0},
        {25000, 25000, "", 0},
        {25001, 25000, "Warning!! CCT larger than 25000!!!\n", CctAboveRange},
    };
    for (const Case& c : cases) {
        warningFlags = 0;
        Chromaticity r{};
        const std::string out = CaptureStdout([&] { r = TargetWhiteFromCct(c.t); });
        EXPECT_EQ(out, c.line) << c.t;
        EXPECT_EQ(warningFlags, c.bit) << c.t;
        const Chromaticity e = TargetWhiteFromCct(c.equivalent);
        EXPECT_EQ(r.x, e.x) << c.t;
        EXPECT_EQ(r.y, e.y) << c.t;
    }
}

TEST(CctConversions, WarningsRepeatOnEveryCallAndOnlyOr) {
    warningFlags = EstimateAboveRange;
    const std::string out = CaptureStdout([] {
        TargetWhiteFromCct(100);
        TargetWhiteFromCct(100);
        TargetWhiteFromCct(30000);
    });
    EXPECT_EQ(out,
              "Warning!! CCT samller than 4000!!!\nWarning!! CCT samller than 4000!!!\n"
              "Warning!! CCT larger than 25000!!!\n");
    EXPECT_EQ(warningFlags, EstimateAboveRange | CctBelowRange | CctAboveRange);
}

TEST(CctConversions, UcsRoundTrip) {
    const Chromaticity c{0.3127, 0.329};
    const UcsPoint p = UcsFromChromaticity(c);
    EXPECT_NEAR(p.u, 0.197830, 5e-7);  // CIE 1960 u, v of D65
    EXPECT_NEAR(p.v, 0.312213, 5e-7);
    const Chromaticity back = ChromaticityFromUcs(p);
    EXPECT_NEAR(back.x, c.x, 1e-15);
    EXPECT_NEAR(back.y, c.y, 1e-15);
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

// A chromaticity whose cubic evaluates to t (within ~1e-11): n is found by
// bisection, y is fixed, x follows from n.
Chromaticity ChromaticityWithCubic(double t) {
    auto cubic = [](double n) { return ((3601.0 * n * n + 437.0 * n * n * n) + 6831.0 * n) + 5517.0; };
    double lo = -3.0, hi = 10.0;  // the cubic rises monotonically over this interval
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (cubic(mid) < t ? lo : hi) = mid;
    }
    const double y = 0.3;
    return Chromaticity{0.332 + lo * (0.1858 - y), y};
}

TEST(CctConversions, EstimateTruncatesThenClamps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Chromaticity c;
        int32_t result;
        int32_t bit;
    };
    const Case cases[] = {
        {"2221.9 truncates to 2221", ChromaticityWithCubic(2221.9), 2222, EstimateBelowRange},
        {"2222.9 truncates to 2222", ChromaticityWithCubic(2222.9), 2222, 0},
        {"13000.9 truncates to 13000", ChromaticityWithCubic(13000.9), 13000, 0},
        {"13001", ChromaticityWithCubic(13001.4), 13000, EstimateAboveRange},
        {"y = 0.1858, n = +inf", {0.3, 0.1858}, 2222, EstimateBelowRange},
        {"y = 0.1858, n = -inf (NaN)", {0.4, 0.1858}, 2222, EstimateBelowRange},
        {"0 / 0", {0.332, 0.1858}, 2222, EstimateBelowRange},
        {"NaN input", {nan, 0.3}, 2222, EstimateBelowRange},
        {"fits in int32, above", {0.332 - 100 * 0.1, 0.1858 + 0.1}, 13000, EstimateAboveRange},
        {"beyond int32 counts as below", {0.332 - 1000 * 0.1, 0.1858 + 0.1}, 2222,
         EstimateBelowRange},
    };
    for (const Case& c : cases) {
        warningFlags = 0;
        int32_t r = 0;
        const std::string out = CaptureStdout([&] { r = EstimateCct(c.c); });
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(warningFlags, c.bit) << c.name;
        EXPECT_EQ(out, c.bit != 0 ? "CCT out of range!!!\n" : "") << c.name;
    }
}

}  // namespace
