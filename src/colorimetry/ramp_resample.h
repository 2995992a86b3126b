// Re-indexing a ramp by a gain triple, and the index rule every ramp here uses.
#pragma once

#include "ambrel/ambrel.h"

namespace ambrel {

// Truncates value + 0.5 to a ramp index; past the top holds at 255, below 0 or
// not a number gives 0, so host-written gains can never leave the ramp.
int RampIndex(double value);

void ResampleRamp(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source);

void FillIdentityRamp(ColorRamp& ramp);

}  // namespace ambrel
