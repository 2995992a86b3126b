// A 256-entry ramp plane fitted to a CRTC's gamma size.
#pragma once

#include <cstdint>

namespace ambrel_platform {

// Entry j of the destination lies at j * 255 / (size - 1) in the source and
// takes the linear interpolation of its two neighbours, rounded to nearest.
// Size 256 copies; size 1 takes the first entry.
void ResampleGammaPlane(const uint16_t (&source)[256], uint16_t* destination, int size);

}  // namespace ambrel_platform
