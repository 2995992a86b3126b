// Colour temperature <-> chromaticity: CIE 1960 UCS, the daylight and
// Planckian loci, the target white of a temperature and the estimate back.
#pragma once

#include <cstdint>

#include "ambrel/ambrel.h"

namespace ambrel {

struct UcsPoint {
    double u;
    double v;
};

Chromaticity ChromaticityFromXYZ(const XYZ& value);
UcsPoint UcsFromChromaticity(const Chromaticity& c);
Chromaticity ChromaticityFromUcs(const UcsPoint& p);
Chromaticity DaylightLocusChromaticity(int32_t t);
Chromaticity PlanckianLocusChromaticity(int32_t t);
// May print a warning line and raise CctBelowRange / CctAboveRange.
Chromaticity TargetWhiteFromCct(int32_t t);
// May print a warning line and raise EstimateBelowRange / EstimateAboveRange.
int32_t EstimateCct(const Chromaticity& c);

}  // namespace ambrel
