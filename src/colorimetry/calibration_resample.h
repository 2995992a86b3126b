// A screen's calibration ramp moved by a gain triple without losing levels:
// positions between entries are interpolated, not rounded to an index.
#pragma once

#include "ambrel/ambrel.h"

namespace ambrel {

// The dimmest a brightness scale may make a ramp: below it a screen is
// hard to get back from without seeing it.
constexpr double kLowestBrightness = 0.1;

// Entry i of plane c is the calibration linearly interpolated at position
// i * gain_c (held in 0..255), times brightness, rounded to the nearest
// 16-bit level. Where the calibration gives two neighbouring input levels
// different values, their entries differ too: a level that rounding would
// merge with its neighbour is moved one step on (held in 0..65535).
// Brightness is held in 0..1; a NaN gain or brightness counts as 0.
void ResampleCalibration(ColorRamp& destination, const GainTriple& gains, double brightness,
                         const ColorRamp& calibration);

}  // namespace ambrel
