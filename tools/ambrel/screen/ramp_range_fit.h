// The range of ramps Windows takes by default, and the ramp that fits it.
// Unless GdiIcmGammaRange is 256, SetDeviceGammaRamp refuses (or answers
// TRUE and drops) a ramp with an entry far from the identity's. No I/O.
#pragma once

#include <cstdint>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

// No document states the bound: it is the one peers and users report, each
// entry within 0x8000 of the identity's (entry i = i x 256).
inline constexpr int kDefaultRangeBound = 0x8000;
// A fitted ramp's farthest entry ends this close under the bound.
inline constexpr int kRangeFitMargin = 0x800;

// The largest distance of an entry from the identity's.
int RangeExcursion(const ColorRamp& ramp);

struct RangeFit {
    bool fitted = false;  // the asked ramp lay beyond the bound
    // How far the ramp set lies from the base (0) to the asked one (1): the
    // base is the calibration, or the identity where the calibration itself
    // lies beyond the bound.
    double share = 1.0;
    bool fromIdentity = false;
    int askedExcursion = 0;
    int excursion = 0;
    ColorRamp ramp{};
};

// The asked ramp when it lies within bound; else the mix of the base and it
// nearest the asked ramp that does, its farthest entry within
// kRangeFitMargin under bound.
RangeFit FitRampToRange(const ColorRamp& asked, const ColorRamp& calibration, int bound = kDefaultRangeBound);

}  // namespace ambrel_tool
