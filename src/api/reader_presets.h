// The reading presets: the gains and ramp of a preset, computed into the
// record. Ambrel_Setting sends the result; the ambrel tool shows it without
// sending.
#pragma once

#include <cstdint>

#include "ambrel/ambrel.h"
#include "colorimetry/white_point_solver.h"

namespace ambrel {

// Reading targets, as chromaticities of the warmer whites the presets aim at.
constexpr Chromaticity kMildReaderTarget = {0.316103222, 0.343348174};
constexpr Chromaticity kStrongReaderTarget = {0.332753389, 0.357607679};

constexpr int32_t kNeutralLevel = 0;
constexpr int32_t kMildReaderLevel = -10;
constexpr int32_t kStrongReaderLevel = -25;

// Mode 0 resamples baseRamp by neutralGains; mode 1 solves the mild target
// into mildReaderGains, every other mode the strong one into
// strongReaderGains, each resampling baseRamp into outputRamp, and sets level
// to the preset level. False, with the record unchanged, when the preset has
// no usable gains (mode 0: neutralGains; other modes: colorimetry that
// PrepareGains refuses, or solved gains that are not all finite and positive):
// their ramp would read index 0 everywhere, a black screen. The solver's
// working values go to solution (modes other than 0) when it is given.
bool ComputeReaderPreset(DisplayColorContext& context, int32_t mode, int32_t& level,
                         WhitePointSolution* solution = nullptr);

}  // namespace ambrel
