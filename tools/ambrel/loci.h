// Chromaticity loci and colour-temperature targets, computed in the tool from
// the published formulas so that the pictures and figures do not depend on
// the library's internals. Nothing here prints or raises warnings.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

struct Ucs {
    double u;
    double v;
};

Chromaticity ChromaticityOf(const XYZ& value);  // (0, 0) when X + Y + Z is 0
Ucs UcsOf(const Chromaticity& c);
Chromaticity ChromaticityOfUcs(const Ucs& p);

// CIE daylight locus, clamped to 4000..25000 K.
Chromaticity DaylightLocus(int32_t kelvin);
// Cubic-spline approximation of the Planckian locus, clamped to 1667..25000 K.
Chromaticity PlanckianLocus(int32_t kelvin);
// The daylight point moved 0.003 away from the Planckian locus in the CIE 1960
// plane; the temperature is clamped to 4000..25000 K.
Chromaticity TargetWhite(int32_t kelvin);

struct CctEstimate {
    int32_t kelvin;  // held in 2222..13000
    bool clamped;
};
// McCamy's cubic, truncated toward zero; a non-finite value counts as below range.
CctEstimate EstimateCct(const Chromaticity& c);

// The CIE 1931 2-degree spectral locus, 380..700 nm in 10 nm steps.
const std::vector<Chromaticity>& SpectralLocus();

// Fixed targets of the reading presets (the doubles nearest these decimals).
constexpr Chromaticity kMildReaderTarget = {0.316103222, 0.343348174};
constexpr Chromaticity kStrongReaderTarget = {0.332753389, 0.357607679};
// Absolute-target choices of the gain preparation.
constexpr Chromaticity kAbsoluteNeutralTarget = {0.3127, 0.329};
constexpr int32_t kAbsoluteWarmKelvin = 5500;
constexpr int32_t kAbsoluteCoolKelvin = 7500;
constexpr int32_t kRelativeOffsetKelvin = 1000;

}  // namespace ambrel_tool
