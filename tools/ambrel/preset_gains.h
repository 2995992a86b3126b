// The reading presets' gains, computed in the tool from the published solver
// formulas, so that `ramp --preset` can show a preset's ramp without sending
// anything to the display (Ambrel_Setting always sends).
#pragma once

#include "ambrel/ambrel.h"

namespace ambrel_tool {

struct PresetRamp {
    int mode;                   // 0 neutral, 1 mild, anything else strong
    Chromaticity target;        // the target finally used
    bool targetOutsideGamut;    // the fixed target fell outside the primaries' triangle
    GainTriple gains;
    int level;                  // the preset level the driver would be given
    ColorRamp ramp;             // baseRamp resampled by the gains
};

PresetRamp ComputePresetRamp(const DisplayColorContext& context, int mode);

bool InsidePrimaryTriangle(const Chromaticity& red, const Chromaticity& green,
                           const Chromaticity& blue, const Chromaticity& target);

// Output level i of plane c is the source's level at i x gain_c (rounded half
// up), with the index held inside the ramp whatever the gains.
void ResampleByGains(ColorRamp& destination, const GainTriple& gains, const ColorRamp& source);

}  // namespace ambrel_tool
