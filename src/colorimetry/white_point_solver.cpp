#include "colorimetry/white_point_solver.h"

#include <cmath>

#include "colorimetry/cct_conversions.h"
#include "colorimetry/double_pair.h"
#include "colorimetry/encoding_power.h"
#include "colorimetry/ramp_resample.h"
#include "colorimetry/warning_flags.h"

namespace ambrel {
namespace {

constexpr int32_t kCctStep = 50;

// What the solver needs of a tristimulus value: a positive luminance and a
// positive sum keep its chromaticity's y and its luminance positive. A slightly
// negative X or Z (a wide-gamut red's z = 0 after rounding) is still usable.
bool IsUsableTristimulus(const XYZ& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z) && v.Y > 0.0 &&
           v.X + v.Y + v.Z > 0.0;
}

}  // namespace

bool HasUsableColorimetry(const DisplayColorContext& context) {
    return IsUsableTristimulus(context.redXYZ) && IsUsableTristimulus(context.greenXYZ) &&
           IsUsableTristimulus(context.blueXYZ) && IsUsableTristimulus(context.whiteXYZ);
}

bool IsUsableGainTriple(const GainTriple& gains) {
    return std::isfinite(gains.red) && std::isfinite(gains.green) &&
           std::isfinite(gains.blue) && gains.red > 0.0 && gains.green > 0.0 &&
           gains.blue > 0.0;
}

bool IsInsidePrimaryTriangle(const Chromaticity& red, const Chromaticity& green,
                             const Chromaticity& blue, const Chromaticity& target) {
    const double xr = red.x - target.x, yr = red.y - target.y;
    const double xg = green.x - target.x, yg = green.y - target.y;
    const double xb = blue.x - target.x, yb = blue.y - target.y;
    const double c1 = xr * yg - xg * yr;
    const double c2 = xg * yb - yg * xb;
    const double c3 = yr * xb - xr * yb;
    // Either winding; an edge or a corner is outside.
    return (c1 > 0.0 && c2 > 0.0 && c3 > 0.0) || (c1 < 0.0 && c2 < 0.0 && c3 < 0.0);
}

GainTriple ComputeChannelGains(const Chromaticity& red, const Chromaticity& green,
                               const Chromaticity& blue, const Chromaticity& target,
                               double redLuminance, double greenLuminance,
                               double blueLuminance) {
    // Each (x, y) pair of differences over the primary's y in one division.
    const DoublePair t = MakePair(target.x, target.y);
    const DoublePair dR = (t - MakePair(red.x, red.y)) / red.y;
    const DoublePair dG = (t - MakePair(green.x, green.y)) / green.y;
    const DoublePair dB = (t - MakePair(blue.x, blue.y)) / blue.y;
    const double dxR = dR[0], dyR = dR[1], dxG = dG[0], dyG = dG[1], dxB = dB[0], dyB = dB[1];

    const double wR = dyB * dxG - dxB * dyG;
    const double wG = dxB * dyR - dyB * dxR;
    const double wB = dyG * dxR - dxG * dyR;
    const double s = (wG + wR) + wB;
    const DoublePair kRG = MakePair(wR, wG) / s;
    const double kR = kRG[0], kG = kRG[1], kB = wB / s;

    // White luminance at which each primary reaches full output; the lowest limits.
    const DoublePair lRG = MakePair(redLuminance, greenLuminance) / kRG;
    const double lR = lRG[0], lG = lRG[1], lB = blueLuminance / kB;
    double m = lR;
    if (lR > lG) m = lG;
    if (lB < m) m = lB;

    // The limiting channel is exactly 1, so only the other two are powers,
    // taken together.
    GainTriple gains{1.0, 1.0, 1.0};
    double* first = &gains.red;
    double* second = &gains.green;
    DoublePair k = MakePair(kR, kG), luminance = MakePair(redLuminance, greenLuminance);
    if (lR == m) {
        first = &gains.green;
        second = &gains.blue;
        k = MakePair(kG, kB);
        luminance = MakePair(greenLuminance, blueLuminance);
    } else if (lG == m) {
        second = &gains.blue;
        k = MakePair(kR, kB);
        luminance = MakePair(redLuminance, blueLuminance);
    }
    const DoublePair bases = (k * m) / luminance;
    EncodingPowers(bases[0], bases[1], *first, *second);
    return gains;
}

namespace {

// What every solve for one panel shares: the chromaticities and luminances,
// the start of each solution.
WhitePointSolution PanelSolution(const XYZ& red, const XYZ& green, const XYZ& blue,
                                 const XYZ& white) {
    WhitePointSolution s{};
    s.redChromaticity = ChromaticityFromXYZ(red);
    s.redLuminance = red.Y;
    s.greenChromaticity = ChromaticityFromXYZ(green);
    s.greenLuminance = green.Y;
    s.blueChromaticity = ChromaticityFromXYZ(blue);
    s.blueLuminance = blue.Y;
    s.whiteChromaticity = ChromaticityFromXYZ(white);
    return s;
}

// The solver's choice of target, the walk included, from a panel's shared
// values: estimate is the panel white's temperature (RelativeCct only),
// reported here on every solve that uses it; firstTarget, when given, is
// TargetWhiteChromaticity of the first temperature tried, computed ahead.
void ChooseTarget(WhitePointSolution& s, const CctEstimate& estimate, TargetMode mode,
                  const Chromaticity& fixedTarget, int32_t cctOffset, int32_t absoluteCct,
                  const Chromaticity* firstTarget) {
    switch (mode) {
        case RelativeCct:
            ReportCctEstimate(estimate);
            s.referenceCct = estimate.cct;
            s.currentCct = s.referenceCct + cctOffset;
            break;
        case AbsoluteCct:
            s.currentCct = absoluteCct;
            break;
        case FixedChromaticity:
        default:
            s.target = fixedTarget;
            break;
    }
    if (mode == RelativeCct || mode == AbsoluteCct) {
        ReportTargetWhite(s.currentCct);
        s.target = firstTarget != nullptr ? *firstTarget : TargetWhiteChromaticity(s.currentCct);
    }

    const auto inside = [&s]() {
        return IsInsidePrimaryTriangle(s.redChromaticity, s.greenChromaticity,
                                       s.blueChromaticity, s.target);
    };
    while (!inside()) {
        RaiseWarning(TargetOutsideGamut);
        // The walk toward the panel's own temperature is defined only relative
        // to it; once it has arrived there (or has nothing to walk along), the
        // panel white itself is the target: "leave the white where it is".
        if (mode != RelativeCct || s.currentCct == s.referenceCct) {
            s.target = s.whiteChromaticity;
            break;
        }
        if (s.currentCct > s.referenceCct) {
            s.currentCct -= kCctStep;
            if (s.currentCct < s.referenceCct) s.currentCct = s.referenceCct;
        } else {
            s.currentCct += kCctStep;
            if (s.currentCct > s.referenceCct) s.currentCct = s.referenceCct;
        }
        s.target = TargetWhiteFromCct(s.currentCct);
    }
}

GainTriple GainsForTarget(const WhitePointSolution& s) {
    return ComputeChannelGains(s.redChromaticity, s.greenChromaticity, s.blueChromaticity,
                               s.target, s.redLuminance, s.greenLuminance, s.blueLuminance);
}

}  // namespace

GainTriple SolveWhitePointGains(const XYZ& red, const XYZ& green, const XYZ& blue,
                                const XYZ& white, TargetMode mode,
                                const Chromaticity& fixedTarget, int32_t cctOffset,
                                int32_t absoluteCct, const ColorRamp* sourceRamp,
                                ColorRamp* destinationRamp, WhitePointSolution* solution) {
    WhitePointSolution s = PanelSolution(red, green, blue, white);
    const CctEstimate estimate =
        mode == RelativeCct ? ComputeCctEstimate(s.whiteChromaticity) : CctEstimate{0, 0};
    ChooseTarget(s, estimate, mode, fixedTarget, cctOffset, absoluteCct, nullptr);
    const GainTriple gains = GainsForTarget(s);
    if (sourceRamp != nullptr && destinationRamp != nullptr) {
        ResampleRamp(*destinationRamp, gains, *sourceRamp);
    }
    if (solution != nullptr) *solution = s;
    return gains;
}

// One panel, two or three solves: its chromaticities and its temperature
// estimate are computed once, each solve reporting the estimate as its own.
// The first targets are computed before either walk and the gains after
// both, so that the solves' arithmetic overlaps; the console lines and flags
// still come in the order of the solves.
int32_t PrepareGains(DisplayColorContext& context) {
    if (!HasUsableColorimetry(context)) return AMBREL_REFUSED;
    const WhitePointSolution panel =
        PanelSolution(context.redXYZ, context.greenXYZ, context.blueXYZ, context.whiteXYZ);
    const Chromaticity none{0.0, 0.0};
    WhitePointSolution warm = panel;
    WhitePointSolution cool = panel;
    if (context.absoluteTargets != 0) {
        // The same two temperatures for every panel.
        static const Chromaticity warmFirst = TargetWhiteChromaticity(5500);
        static const Chromaticity coolFirst = TargetWhiteChromaticity(7500);
        const CctEstimate unused{0, 0};
        WhitePointSolution neutral = panel;
        ChooseTarget(warm, unused, AbsoluteCct, none, 0, 5500, &warmFirst);
        ChooseTarget(cool, unused, AbsoluteCct, none, 0, 7500, &coolFirst);
        ChooseTarget(neutral, unused, FixedChromaticity, Chromaticity{0.3127, 0.329}, 0, 0,
                     nullptr);
        context.warmGains = GainsForTarget(warm);
        context.coolGains = GainsForTarget(cool);
        context.neutralGains = GainsForTarget(neutral);
    } else {
        const CctEstimate estimate = ComputeCctEstimate(panel.whiteChromaticity);
        Chromaticity warmFirst, coolFirst;
        TargetWhiteChromaticities(estimate.cct - 1000, estimate.cct + 1000, warmFirst, coolFirst);
        ChooseTarget(warm, estimate, RelativeCct, none, -1000, 0, &warmFirst);
        ChooseTarget(cool, estimate, RelativeCct, none, 1000, 0, &coolFirst);
        context.warmGains = GainsForTarget(warm);
        context.coolGains = GainsForTarget(cool);
        context.neutralGains = GainTriple{1.0, 1.0, 1.0};
    }
    return 0;
}

}  // namespace ambrel
