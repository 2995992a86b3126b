// Re-indexing a ramp by a gain triple, and the index rule every ramp here uses.
#pragma once

#include "ambrel/ambrel.h"

namespace ambrel {

// Truncates value + 0.5 to a ramp index. The gains live in the host-visible
// record: whatever a host wrote there, the index stays inside the ramp (held at
// 255 past the top, as the brightened variants do, and at 0 below the bottom or
// for NaN). Inline, and written as a max and a min (a NaN compares false and
// takes 0), so that the loops over a whole plane vectorise.
inline int RampIndex(double value) {
    double shifted = value + 0.5;
    shifted = shifted > 0.0 ? shifted : 0.0;
    shifted = shifted < 255.0 ? shifted : 255.0;
    return static_cast<int>(shifted);
}

void ResampleRamp(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source);

void FillIdentityRamp(ColorRamp& ramp);

}  // namespace ambrel
