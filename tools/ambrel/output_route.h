// The one step of set and reset that reaches the screen: a ramp for one
// output, through a route. Every route takes the same arguments, so a
// command chooses one without caring how it gets there.
#pragma once

#include <string>

#include "ambrel/ambrel.h"
#include "screen_connection.h"
#include "screen_outputs.h"

namespace ambrel_tool {

enum class OutputRoute {
    kRandr,   // the CRTC's gamma over RandR
    kColord,  // a reading profile made the display's default in colord (route_choice.h)
};

// "randr", "colord".
const char* OutputRouteName(OutputRoute route);

// Puts ramp on output; false with the reason in why.
bool SendOutputRamp(OutputRoute route, ScreenConnection& screen, const ScreenOutput& output,
                    const ColorRamp& ramp, std::string* why);

}  // namespace ambrel_tool
