// Per-channel gains that move the panel white onto a target inside the
// primaries' triangle, and the re-indexing of a ramp by such gains.
#pragma once

#include <cstdint>

#include "ambrel/ambrel.h"

namespace ambrel {

enum TargetMode : int32_t {
    FixedChromaticity = 0,
    RelativeCct = 1,
    AbsoluteCct = 2,
};

struct WhitePointSolution {
    Chromaticity redChromaticity;
    double redLuminance;
    Chromaticity greenChromaticity;
    double greenLuminance;
    Chromaticity blueChromaticity;
    double blueLuminance;
    Chromaticity whiteChromaticity;
    int32_t referenceCct;
    int32_t currentCct;
    Chromaticity target;
};

// The arguments a mode does not use are ignored. destinationRamp is written
// only when sourceRamp is given; solution may be null.
GainTriple SolveWhitePointGains(const XYZ& red, const XYZ& green, const XYZ& blue,
                                const XYZ& white, TargetMode mode,
                                const Chromaticity& fixedTarget, int32_t cctOffset,
                                int32_t absoluteCct, const ColorRamp* sourceRamp,
                                ColorRamp* destinationRamp, WhitePointSolution* solution);

bool IsInsidePrimaryTriangle(const Chromaticity& red, const Chromaticity& green,
                             const Chromaticity& blue, const Chromaticity& target);

GainTriple ComputeChannelGains(const Chromaticity& red, const Chromaticity& green,
                               const Chromaticity& blue, const Chromaticity& target,
                               double redLuminance, double greenLuminance,
                               double blueLuminance);

// True when all twelve components are finite, every Y is positive and every
// X + Y + Z is positive: what the solver needs to stay defined.
bool HasUsableColorimetry(const DisplayColorContext& context);

// True when every gain is finite and positive; gains never prepared are zero.
bool IsUsableGainTriple(const GainTriple& gains);

// Fills warmGains, coolGains and neutralGains; 0, or -1 (nothing written) when
// the colorimetry is not usable (HasUsableColorimetry).
int32_t PrepareGains(DisplayColorContext& context);

}  // namespace ambrel
