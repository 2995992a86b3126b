// The CIE 1931 2-degree spectral locus for the chromaticity diagrams.
#pragma once

#include <vector>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

struct SpectralPoint {
    double nanometres;
    Chromaticity xy;
};

// 380..780 nm: the colour-matching functions' table at 5 nm, and in 1 nm steps
// between its entries (cubic interpolation of the functions, as a smooth
// curve needs; the chromaticity of each tabulated wavelength is exact).
const std::vector<SpectralPoint>& SpectralLocusTable();
const std::vector<SpectralPoint>& SpectralLocusFine();

// The chromaticity of one wavelength in 380..780 nm, from the fine curve.
Chromaticity SpectralChromaticity(double nanometres);

}  // namespace ambrel_tool
