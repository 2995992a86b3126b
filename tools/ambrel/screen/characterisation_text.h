// The text lines of an output's white and of what set solved for it, the
// same for an X output and a Windows monitor.
#pragma once

#include <string>

#include "screen/output_characterisation.h"
#include "screen/output_ramp.h"

namespace ambrel_tool {

// "  white: x 0.312700 y 0.329000, 6504 K", said held where the estimate held it.
std::string WhiteLine(const OutputCharacterisation& c);

// "  target: ..." and "  gains (red, green, blue): ...".
std::string TargetLine(const OutputRamp& r);
std::string GainsLine(const OutputRamp& r);

}  // namespace ambrel_tool
