#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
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

// The formulas as published, one temperature at a time in the grouping the
// engine keeps, so that evaluating two temperatures side by side is checked
// to the last bit at every kelvin and across every change of coefficients.
namespace scalar {

int32_t Held(int32_t t, int32_t low, int32_t high) { return t < low ? low : (t > high ? high : t); }

Chromaticity Daylight(int32_t temperature) {
    const double t = Held(temperature, 4000, 25000);
    const double t2 = t * t, t3 = t * t2;
    const bool first = t <= 7000;
    const double a3 = first ? 4.607 : 2.0064, a2 = first ? 2.9678 : 1.9018;
    const double a1 = first ? 0.09911 : 0.24748, a0 = first ? 0.244063 : 0.23704;
    const double x = (((a2 * 1e6) / t2 - (a3 * 1e9) / t3) + (a1 * 1e3) / t) + a0;
    return Chromaticity{x, (2.87 * x - 3.0 * (x * x)) - 0.275};
}

Chromaticity Planckian(int32_t temperature) {
    const int32_t held = Held(temperature, 1667, 25000);
    const double t = held, t2 = t * t, t3 = t * t2;
    const double x = held <= 4000
        ? ((0.8776956 * 1e3) / t - ((0.234358 * 1e6) / t2 + (0.2661239 * 1e9) / t3)) + 0.17991
        : (((2.1070379 * 1e6) / t2 - (3.0258469 * 1e9) / t3) + (0.2226347 * 1e3) / t) + 0.24039;
    const double x2 = x * x, x3 = x * x2;
    double y;
    if (held <= 2222) {
        y = (2.18555832 * x - (1.3481102 * x2 + 1.1063814 * x3)) - 0.20219683;
    } else if (held <= 4000) {
        y = (2.09137015 * x - (1.37418593 * x2 + 0.9549476 * x3)) - 0.16748867;
    } else {
        y = ((3.081758 * x3 - 5.8733867 * x2) + 3.75112997 * x) - 0.37001483;
    }
    return Chromaticity{x, y};
}

UcsPoint Ucs(const Chromaticity& c) {
    const double d = (12.0 * c.y - 2.0 * c.x) + 3.0;
    return UcsPoint{4.0 * c.x / d, 6.0 * c.y / d};
}

Chromaticity FromUcs(const UcsPoint& p) {
    const double d = (2.0 * p.u - 8.0 * p.v) + 4.0;
    return Chromaticity{3.0 * p.u / d, 2.0 * p.v / d};
}

Chromaticity TargetWhite(int32_t temperature) {
    const int32_t t = Held(temperature, 4000, 25000);
    const UcsPoint p = Ucs(Planckian(t)), d = Ucs(Daylight(t));
    const double du = d.u - p.u, dv = d.v - p.v;
    const double len = std::sqrt(du * du + dv * dv);
    return FromUcs(UcsPoint{(du / len) * 0.003 + d.u, (dv / len) * 0.003 + d.v});
}

bool Same(const Chromaticity& a, const Chromaticity& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace scalar

TEST(CctConversions, EveryKelvinHasTheBitsOfTheScalarFormulas) {
    int mismatches = 0;
    for (int32_t t = 1000; t <= 26000; ++t) {
        mismatches += !scalar::Same(DaylightLocusChromaticity(t), scalar::Daylight(t));
        mismatches += !scalar::Same(PlanckianLocusChromaticity(t), scalar::Planckian(t));
        mismatches += !scalar::Same(TargetWhiteChromaticity(t), scalar::TargetWhite(t));
        const Chromaticity c = TargetWhiteChromaticity(t);
        const UcsPoint u = UcsFromChromaticity(c), ref = scalar::Ucs(c);
        mismatches += std::memcmp(&u, &ref, sizeof u) != 0;
        mismatches += !scalar::Same(ChromaticityFromUcs(u), scalar::FromUcs(u));
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CctConversions, TwoTargetWhitesAtOnceAreEachTheSingleOne) {
    // Pairs that straddle each change of coefficients and each clamp.
    const int32_t temperatures[] = {-5, 1667, 2222, 2223, 3999, 4000, 4001, 5500,
                                    6504, 7000, 7001, 7500, 13000, 25000, 25001, INT32_MAX};
    for (int32_t a : temperatures) {
        for (int32_t b : temperatures) {
            Chromaticity first, second;
            TargetWhiteChromaticities(a, b, first, second);
            EXPECT_TRUE(scalar::Same(first, scalar::TargetWhite(a))) << a << " with " << b;
            EXPECT_TRUE(scalar::Same(second, scalar::TargetWhite(b))) << b << " with " << a;
        }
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
