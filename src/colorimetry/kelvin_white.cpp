#include "colorimetry/kelvin_white.h"

#include "colorimetry/cct_conversions.h"

namespace ambrel {
namespace {

constexpr int32_t kPlanckianUpTo = 4000;
constexpr int32_t kDaylightFrom = 5000;

}  // namespace

Chromaticity KelvinWhite(int32_t kelvin) {
    if (kelvin <= kPlanckianUpTo) return PlanckianLocusChromaticity(kelvin);
    if (kelvin >= kDaylightFrom) return DaylightLocusChromaticity(kelvin);
    // Below 5000 K the daylight formula is outside its range, above 4000 K
    // lamps stop being the reference: blend the two in a uniform space.
    const double w = static_cast<double>(kelvin - kPlanckianUpTo) /
                     static_cast<double>(kDaylightFrom - kPlanckianUpTo);
    const UcsPoint p = UcsFromChromaticity(PlanckianLocusChromaticity(kelvin));
    const UcsPoint d = UcsFromChromaticity(DaylightLocusChromaticity(kelvin));
    return ChromaticityFromUcs(UcsPoint{(1.0 - w) * p.u + w * d.u, (1.0 - w) * p.v + w * d.v});
}

}  // namespace ambrel
