// Which number of a characterisation the engine's solver cannot work with,
// in words, for the messages that say why a profile is not used.
#pragma once

#include <string>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

// Empty when the solver can use the four tristimulus values (the library's
// own test, HasUsableColorimetry); else the first that fails and why, e.g.
// "blue Y = -0.072125".
std::string UnusableComponent(const DisplayColorContext& context);

}  // namespace ambrel_tool
