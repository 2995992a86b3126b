// The ramp that puts an output's white at a colour temperature: the target
// white of the temperature, the engine's gains on the output's own primaries,
// the output's calibration resampled by them. `ambrel set` writes it; the
// continuous mode computes every step with the same function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"
#include "screen/output_characterisation.h"

namespace ambrel_tool {

struct OutputRamp {
    int32_t requestedKelvin = 0;
    // The temperature whose white was aimed at: the requested one, or, when
    // its white lies outside the output's primaries, the nearest toward the
    // output's own white that lies inside.
    int32_t kelvin = 0;
    bool movedIntoTriangle = false;
    bool panelWhite = false;  // nothing on the way lay inside: the output's own white
    Chromaticity target{};
    GainTriple gains{};       // as solved, the largest exactly 1
    double brightness = 1.0;
    // The target is cooler than the output's own white: the screen gets bluer.
    bool coolerThanOutput = false;
    ColorRamp ramp{};
};

// kelvin in 1667..25000 K and brightness in 0.1..1 as the command line
// checks them; values outside are held at the ends.
OutputRamp ComputeOutputRamp(const OutputCharacterisation& output, int32_t kelvin, double brightness);

// "4500 K is cooler than this panel's white, 4210 K: the screen gets bluer";
// empty when it is not.
std::string CoolerThanOutputText(const OutputCharacterisation& output, int32_t kelvin);
std::string CoolerThanPanelText(int32_t kelvin, int32_t panelKelvin);

// Each entry from `from` a share of the way to `to`, rounded.
ColorRamp MixedRamp(const ColorRamp& from, const ColorRamp& to, double share);

// The largest difference of an entry between two ramps (of 65535).
int LargestRampChange(const ColorRamp& a, const ColorRamp& b);

// What set says of a ramp: its white kept, moved inside the primaries or
// cooler than the panel's; what names the thing ("output", "monitor").
std::vector<std::string> RampNotes(const OutputCharacterisation& output, const OutputRamp& ramp, const char* what);

}  // namespace ambrel_tool
