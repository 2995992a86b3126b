// Colour temperature and chromaticity. Every formula is evaluated in the
// order and grouping given, so results agree to the last bit with the
// reference values; do not "simplify" the brackets.
#include "colorimetry/cct_conversions.h"

#include <cmath>
#include <cstdio>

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

UcsPoint UcsFromChromaticity(const Chromaticity& c) {
    const double d = (12.0 * c.y - 2.0 * c.x) + 3.0;
    return UcsPoint{4.0 * c.x / d, 6.0 * c.y / d};
}

Chromaticity ChromaticityFromUcs(const UcsPoint& p) {
    const double d = (2.0 * p.u - 8.0 * p.v) + 4.0;
    return Chromaticity{3.0 * p.u / d, 2.0 * p.v / d};
}

// CIE daylight locus (CIE 15:2004, eq. 3.3/3.4).
Chromaticity DaylightLocusChromaticity(int32_t temperature) {
    const double t = Clamp(temperature, 4000, 25000);
    const double t2 = t * t;
    const double t3 = t * t2;
    double a3, a2, a1, a0;
    if (t <= 7000) {
        a3 = 4.607; a2 = 2.9678; a1 = 0.09911; a0 = 0.244063;
    } else {
        a3 = 2.0064; a2 = 1.9018; a1 = 0.24748; a0 = 0.23704;
    }
    const double x = (((a2 * 1e6) / t2 - (a3 * 1e9) / t3) + (a1 * 1e3) / t) + a0;
    const double y = (2.87 * x - 3.0 * (x * x)) - 0.275;
    return Chromaticity{x, y};
}

// Cubic-spline approximation of the Planckian locus (Kim et al., 2002).
Chromaticity PlanckianLocusChromaticity(int32_t temperature) {
    const int32_t clamped = Clamp(temperature, 1667, 25000);
    const double t = clamped;
    const double t2 = t * t;
    const double t3 = t * t2;
    double x;
    if (clamped <= 4000) {
        x = ((0.8776956 * 1e3) / t - ((0.234358 * 1e6) / t2 + (0.2661239 * 1e9) / t3)) + 0.17991;
    } else {
        x = (((2.1070379 * 1e6) / t2 - (3.0258469 * 1e9) / t3) + (0.2226347 * 1e3) / t) + 0.24039;
    }
    const double x2 = x * x;
    const double x3 = x * x2;
    double y;
    if (clamped <= 2222) {
        y = (2.18555832 * x - (1.3481102 * x2 + 1.1063814 * x3)) - 0.20219683;
    } else if (clamped <= 4000) {
        y = (2.09137015 * x - (1.37418593 * x2 + 0.9549476 * x3)) - 0.16748867;
    } else {
        y = ((3.081758 * x3 - 5.8733867 * x2) + 3.75112997 * x) - 0.37001483;
    }
    return Chromaticity{x, y};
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
    const int32_t t = Clamp(temperature, 4000, 25000);
    const UcsPoint p = UcsFromChromaticity(PlanckianLocusChromaticity(t));
    const UcsPoint d = UcsFromChromaticity(DaylightLocusChromaticity(t));
    const double du = d.u - p.u;
    const double dv = d.v - p.v;
    const double len = std::sqrt(du * du + dv * dv);
    // 0.003 beyond the daylight locus, away from the Planckian one.
    const UcsPoint target{(du / len) * 0.003 + d.u, (dv / len) * 0.003 + d.v};
    return ChromaticityFromUcs(target);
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
