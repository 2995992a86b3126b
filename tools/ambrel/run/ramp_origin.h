// Whose ramp a CRTC holds, judged from the ramp alone: one of ours (this
// output's calibration at some temperature and brightness, as set and run
// compute it), a reset (the identity, or the calibration itself), or
// another program's. All within the one read-back tolerance.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/output_characterisation.h"

namespace ambrel_tool {

// The identity ramp, or the output's calibration as reset puts it.
bool IsResetRamp(const OutputCharacterisation& output, const std::vector<uint16_t> (&planes)[3]);

// The ramp of some temperature and brightness on this characterisation, or
// its calibration at some brightness.
bool IsOwnRamp(const OutputCharacterisation& output, const std::vector<uint16_t> (&planes)[3]);

}  // namespace ambrel_tool
