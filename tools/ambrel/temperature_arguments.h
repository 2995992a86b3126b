// The arguments of the commands that put a colour temperature on the
// screen, checked against what the engine covers.
#pragma once

#include <string>

namespace ambrel_tool {

// A colour temperature in kelvin, "3400" or "3400K", in 1667..25000 K (a
// fraction rounds to the nearest kelvin); else a usage error.
int ParseKelvin(const std::string& text);
// A ramp scale in 0.1..1; else a usage error.
double ParseBrightness(const std::string& text);

}  // namespace ambrel_tool
