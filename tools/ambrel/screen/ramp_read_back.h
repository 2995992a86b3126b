// Whether the ramp read back from an output is the one put on it: one
// comparison for every route and every command. A route that fits the ramp
// to the gamma size itself (mutter samples the 'vcgt' curve and rounds) is
// off by 1 here and there, so every entry may be 2 off the ramp fitted to the
// size the reply has.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

inline constexpr int kReadBackTolerance = 2;

// The ramp as planes of size entries, as a route puts it on an output of
// that gamma size and as a read-back is compared with it.
void FitRampToSize(const ColorRamp& ramp, int size, std::vector<uint16_t> (&planes)[3]);

// The largest difference of an entry from the ramp fitted to the planes'
// size; -1 when there is nothing to compare (no entries, or planes of
// different sizes).
int ReadBackDistance(const ColorRamp& ramp, const std::vector<uint16_t> (&planes)[3]);

// Every entry within kReadBackTolerance.
bool ReadBackMatches(const ColorRamp& ramp, const std::vector<uint16_t> (&planes)[3]);

}  // namespace ambrel_tool
