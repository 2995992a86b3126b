// The white a colour temperature names on a screen the tool drives: the
// Planckian locus where lamps are, the daylight locus where daylight is.
#pragma once

#include <cstdint>

#include "ambrel/ambrel.h"

namespace ambrel {

// The temperatures the Planckian approximation and the daylight locus cover.
constexpr int32_t kKelvinWhiteLowest = 1667;
constexpr int32_t kKelvinWhiteHighest = 25000;

// The daylight locus at and above 5000 K, the Planckian locus at and below
// 4000 K, and between them the point (1 - w) P + w D in CIE 1960 uv, with
// w = (kelvin - 4000) / 1000, so the white moves without a jump. Outside
// 1667..25000 K each locus holds its own end. Prints nothing, raises nothing.
Chromaticity KelvinWhite(int32_t kelvin);

}  // namespace ambrel
