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
// TargetWhiteFromCct apart from its report, for a caller that computes a
// target before it reaches the point where the warning belongs: the target
// white of t (held at 4000..25000 silently), and the line and flag owed for t.
Chromaticity TargetWhiteChromaticity(int32_t t);
// The target whites of two temperatures at once, each exactly what
// TargetWhiteChromaticity gives, for about the cost of one.
void TargetWhiteChromaticities(int32_t first, int32_t second, Chromaticity& firstWhite,
                               Chromaticity& secondWhite);
void ReportTargetWhite(int32_t t);
// May print a warning line and raise EstimateBelowRange / EstimateAboveRange.
int32_t EstimateCct(const Chromaticity& c);

// The estimate apart from its report, for a caller that solves several times
// from one white: computed once, reported on each solve as EstimateCct would.
struct CctEstimate {
    int32_t cct;      // 2222..13000
    int32_t warning;  // 0, EstimateBelowRange or EstimateAboveRange
};
CctEstimate ComputeCctEstimate(const Chromaticity& c);
// The console line and the flag of the estimate, if it owes them.
void ReportCctEstimate(const CctEstimate& estimate);

}  // namespace ambrel
