// Colour temperature and chromaticity. Every formula is evaluated in the
// order and grouping given, so results agree to the last bit with the
// reference values; do not "simplify" the brackets.
#include "colorimetry/cct_conversions.h"

#include <cmath>
#include <cstdio>

#include "colorimetry/double_pair.h"
#include "colorimetry/warning_flags.h"

namespace ambrel {
namespace {

int32_t Clamp(int32_t t, int32_t low, int32_t high) {
    if (t < low) return low;
    if (t > high) return high;
    return t;
}

// Warnings go to the console one line at a time, flushed, every time.
void WarnLine(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

Chromaticity ChromaticityFromXYZ(const XYZ& value) {
    const double s = (value.X + value.Y) + value.Z;
    return Chromaticity{value.X / s, value.Y / s};
}

// ------------------------------------------------------ two points at once
// Each formula below is written once, on pairs of temperatures; a single
// temperature takes both lanes. Where a formula has branches, each lane takes
// its own coefficients, or both groupings are evaluated and each lane keeps
// its own.

namespace {

struct ChromaticityPair {
    DoublePair x;
    DoublePair y;
};

struct UcsPair {
    DoublePair u;
    DoublePair v;
};

UcsPair UcsFromChromaticities(const ChromaticityPair& c) {
    const DoublePair d = (12.0 * c.y - 2.0 * c.x) + 3.0;
    return UcsPair{4.0 * c.x / d, 6.0 * c.y / d};
}

ChromaticityPair ChromaticitiesFromUcs(const UcsPair& p) {
    const DoublePair d = (2.0 * p.u - 8.0 * p.v) + 4.0;
    return ChromaticityPair{3.0 * p.u / d, 2.0 * p.v / d};
}

Chromaticity FirstLane(const ChromaticityPair& c) { return Chromaticity{c.x[0], c.y[0]}; }
Chromaticity SecondLane(const ChromaticityPair& c) { return Chromaticity{c.x[1], c.y[1]}; }

// CIE daylight locus (CIE 15:2004, eq. 3.3/3.4): a3, a2, a1, a0 up to 7000 K
// and above.
struct DaylightCoefficients {
    double a3, a2, a1, a0;
};
constexpr DaylightCoefficients kDaylightUpTo7000{4.607, 2.9678, 0.09911, 0.244063};
constexpr DaylightCoefficients kDaylightAbove7000{2.0064, 1.9018, 0.24748, 0.23704};

ChromaticityPair DaylightLoci(int32_t first, int32_t second) {
    const int32_t c0 = Clamp(first, 4000, 25000), c1 = Clamp(second, 4000, 25000);
    const DaylightCoefficients& k0 = c0 <= 7000 ? kDaylightUpTo7000 : kDaylightAbove7000;
    const DaylightCoefficients& k1 = c1 <= 7000 ? kDaylightUpTo7000 : kDaylightAbove7000;
    const DoublePair a3 = MakePair(k0.a3, k1.a3), a2 = MakePair(k0.a2, k1.a2);
    const DoublePair a1 = MakePair(k0.a1, k1.a1), a0 = MakePair(k0.a0, k1.a0);
    const DoublePair t = MakePair(c0, c1);
    const DoublePair t2 = t * t;
    const DoublePair t3 = t * t2;
    const DoublePair x = (((a2 * 1e6) / t2 - (a3 * 1e9) / t3) + (a1 * 1e3) / t) + a0;
    const DoublePair y = (2.87 * x - 3.0 * (x * x)) - 0.275;
    return ChromaticityPair{x, y};
}

// Cubic-spline approximation of the Planckian locus (Kim et al., 2002): x in
// two pieces (up to 4000 K and above), y in three (up to 2222 K, up to
// 4000 K, above), the last of each grouped differently.
struct PlanckianX {
    double k3, k6, k9, k0;  // of 1e3 / t, 1e6 / t^2, 1e9 / t^3, 1
};
constexpr PlanckianX kPlanckianXUpTo4000{0.8776956, 0.234358, 0.2661239, 0.17991};
constexpr PlanckianX kPlanckianXAbove4000{0.2226347, 2.1070379, 3.0258469, 0.24039};
struct PlanckianY {
    double k1, k2, k3, k0;  // of x, x^2, x^3, 1
};
constexpr PlanckianY kPlanckianYUpTo2222{2.18555832, 1.3481102, 1.1063814, 0.20219683};
constexpr PlanckianY kPlanckianYUpTo4000{2.09137015, 1.37418593, 0.9549476, 0.16748867};
constexpr PlanckianY kPlanckianYAbove4000{3.75112997, 5.8733867, 3.081758, 0.37001483};

const PlanckianY& PlanckianYFor(int32_t clamped) {
    if (clamped <= 2222) return kPlanckianYUpTo2222;
    if (clamped <= 4000) return kPlanckianYUpTo4000;
    return kPlanckianYAbove4000;
}

ChromaticityPair PlanckianLoci(int32_t first, int32_t second) {
    const int32_t c0 = Clamp(first, 1667, 25000), c1 = Clamp(second, 1667, 25000);
    const bool low0 = c0 <= 4000, low1 = c1 <= 4000;
    const PlanckianX& kx0 = low0 ? kPlanckianXUpTo4000 : kPlanckianXAbove4000;
    const PlanckianX& kx1 = low1 ? kPlanckianXUpTo4000 : kPlanckianXAbove4000;
    const DoublePair t = MakePair(c0, c1);
    const DoublePair t2 = t * t;
    const DoublePair t3 = t * t2;
    const DoublePair q3 = (MakePair(kx0.k3, kx1.k3) * 1e3) / t;
    const DoublePair q6 = (MakePair(kx0.k6, kx1.k6) * 1e6) / t2;
    const DoublePair q9 = (MakePair(kx0.k9, kx1.k9) * 1e9) / t3;
    const DoublePair k0 = MakePair(kx0.k0, kx1.k0);
    const DoublePair x = ChooseLanes(low0, low1, (q3 - (q6 + q9)) + k0, ((q6 - q9) + q3) + k0);

    const PlanckianY& ky0 = PlanckianYFor(c0);
    const PlanckianY& ky1 = PlanckianYFor(c1);
    const DoublePair k1 = MakePair(ky0.k1, ky1.k1), k2 = MakePair(ky0.k2, ky1.k2);
    const DoublePair k3 = MakePair(ky0.k3, ky1.k3), c = MakePair(ky0.k0, ky1.k0);
    const DoublePair x2 = x * x;
    const DoublePair x3 = x * x2;
    const DoublePair y = ChooseLanes(low0, low1, (k1 * x - (k2 * x2 + k3 * x3)) - c,
                                     ((k3 * x3 - k2 * x2) + k1 * x) - c);
    return ChromaticityPair{x, y};
}

// 0.003 beyond the daylight locus, away from the Planckian one.
ChromaticityPair TargetWhites(int32_t first, int32_t second) {
    const int32_t t0 = Clamp(first, 4000, 25000), t1 = Clamp(second, 4000, 25000);
    const UcsPair p = UcsFromChromaticities(PlanckianLoci(t0, t1));
    const UcsPair d = UcsFromChromaticities(DaylightLoci(t0, t1));
    const DoublePair du = d.u - p.u;
    const DoublePair dv = d.v - p.v;
    const DoublePair len = PairSqrt(du * du + dv * dv);
    const UcsPair target{(du / len) * 0.003 + d.u, (dv / len) * 0.003 + d.v};
    return ChromaticitiesFromUcs(target);
}

}  // namespace

UcsPoint UcsFromChromaticity(const Chromaticity& c) {
    const UcsPair p = UcsFromChromaticities(
        ChromaticityPair{MakePair(c.x, c.x), MakePair(c.y, c.y)});
    return UcsPoint{p.u[0], p.v[0]};
}

Chromaticity ChromaticityFromUcs(const UcsPoint& p) {
    return FirstLane(ChromaticitiesFromUcs(UcsPair{MakePair(p.u, p.u), MakePair(p.v, p.v)}));
}

Chromaticity DaylightLocusChromaticity(int32_t temperature) {
    return FirstLane(DaylightLoci(temperature, temperature));
}

Chromaticity PlanckianLocusChromaticity(int32_t temperature) {
    return FirstLane(PlanckianLoci(temperature, temperature));
}

void ReportTargetWhite(int32_t temperature) {
    if (temperature < 4000) {
        WarnLine("Warning!! CCT samller than 4000!!!");
        RaiseWarning(CctBelowRange);
    } else if (temperature > 25000) {
        WarnLine("Warning!! CCT larger than 25000!!!");
        RaiseWarning(CctAboveRange);
    }
}

Chromaticity TargetWhiteChromaticity(int32_t temperature) {
    return FirstLane(TargetWhites(temperature, temperature));
}

void TargetWhiteChromaticities(int32_t first, int32_t second, Chromaticity& firstWhite,
                               Chromaticity& secondWhite) {
    const ChromaticityPair w = TargetWhites(first, second);
    firstWhite = FirstLane(w);
    secondWhite = SecondLane(w);
}

Chromaticity TargetWhiteFromCct(int32_t temperature) {
    ReportTargetWhite(temperature);
    return TargetWhiteChromaticity(temperature);
}

// McCamy's cubic (Color Res. Appl. 17, 1992) with the library's coefficients.
CctEstimate ComputeCctEstimate(const Chromaticity& c) {
    const double n = (c.x - 0.332) / (0.1858 - c.y);
    const double n2 = n * n;
    const double n3 = n * n2;
    const double t = ((3601.0 * n2 + 437.0 * n3) + 6831.0 * n) + 5517.0;
    // Not finite or outside int32 counts as below the range.
    int32_t estimate = INT32_MIN;
    if (std::isfinite(t) && t > -2147483649.0 && t < 2147483648.0) {
        estimate = static_cast<int32_t>(t);
    }
    if (estimate < 2222) return CctEstimate{2222, EstimateBelowRange};
    if (estimate > 13000) return CctEstimate{13000, EstimateAboveRange};
    return CctEstimate{estimate, 0};
}

void ReportCctEstimate(const CctEstimate& estimate) {
    if (estimate.warning == 0) return;
    WarnLine("CCT out of range!!!");
    RaiseWarning(estimate.warning);
}

int32_t EstimateCct(const Chromaticity& c) {
    const CctEstimate estimate = ComputeCctEstimate(c);
    ReportCctEstimate(estimate);
    return estimate.cct;
}

}  // namespace ambrel
