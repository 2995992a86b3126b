// The targets the library's gain preparation and presets aim at, found by
// running the engine's own solver on the context's colorimetry (the library
// keeps only the gains). Nothing here prints; the engine's warnings come back
// as bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

// The choices of PrepareGains.
constexpr int32_t kAbsoluteWarmKelvin = 5500;
constexpr int32_t kAbsoluteCoolKelvin = 7500;
constexpr Chromaticity kAbsoluteNeutralTarget = {0.3127, 0.329};
constexpr int32_t kRelativeOffsetKelvin = 1000;

struct SolvedTarget {
    const char* key;
    std::string label;
    int32_t requestedKelvin = 0;  // 0 for a fixed chromaticity
    int32_t kelvin = 0;           // the temperature whose target white was used
    Chromaticity xy{};            // the target used
    bool moved = false;           // the first target lay outside the primaries' triangle
    GainTriple gains{};
    // The target's temperature (a fixed chromaticity's by the engine's
    // estimate), and whether it is cooler than the panel's own white; the
    // cool target is meant to be.
    int32_t targetKelvin = 0;
    bool coolerThanPanel = false;
};

struct SolvedTargets {
    int32_t estimateKelvin = 0;  // the panel's, held in 2222..13000
    bool estimateHeld = false;
    std::vector<SolvedTarget> targets;  // warm, cool, neutral, mildReader, strongReader
};

SolvedTargets SolveTargets(const DisplayColorContext& context, bool absolute);

// A reading preset as Ambrel_Setting computes it, on a copy of the record.
struct PresetRamp {
    int32_t mode = 0;
    int32_t level = 0;
    Chromaticity target{};    // the target used (mode 0: the panel white)
    bool targetOutsideGamut = false;
    bool refused = false;     // the library refuses it: no usable gains, nothing sent
    GainTriple gains{};
    ColorRamp ramp{};
    std::vector<std::string> console;  // what the engine printed
};

PresetRamp ComputePresetRamp(const DisplayColorContext& context, int32_t mode);

// The engine's estimate of a chromaticity's temperature, held in
// 2222..13000 K, without the library's console line.
int32_t EstimatedKelvin(const Chromaticity& xy);

// "the strong reader preset: 5520 K is cooler than this panel's white,
// 5000 K: the screen gets bluer", for each target but the cool one that is
// cooler than the panel.
std::vector<std::string> CoolerTargetNotes(const SolvedTargets& solved);

}  // namespace ambrel_tool
